// D3DVertexDeclaration: a VertexDeclaration with its device declaration.
//
// Create builds the element list from the format bits (each element at the
// offset the bits give it, so a colour after tangents and binormals is read
// where it is) and makes the device declaration from it, whatever the
// shader switch: the device draws from the element list. With the switch off
// the FVF code of the older layout naming is kept as well; it cannot name
// tangents, binormals or blend data, which is why draws never rely on it.
#pragma once

#include "Graphics/Device/GraphicsDeviceInterface.h"
#include "Graphics/VertexDeclaration.h"

#include <vector>

namespace velmar
{

class D3DVertexDeclaration : public VertexDeclaration
{
public:
    D3DVertexDeclaration();
    ~D3DVertexDeclaration() override;

    bool Create(uint32_t formatBits) override;

    DeviceVertexDeclaration GetDeviceDeclaration() const { return declaration; }
    // Ended by the end element; empty before Create.
    const std::vector<VertexElement>& GetElements() const { return elements; }
    uint32_t GetFVF() const { return fvf; }

private:
    void ReleaseDeclaration();

    DeviceVertexDeclaration declaration = DeviceVertexDeclaration::None;
    std::vector<VertexElement> elements;
    uint32_t fvf = 0;
};

} // namespace velmar
