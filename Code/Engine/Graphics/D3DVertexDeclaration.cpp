// D3DVertexDeclaration: the element list and the device declaration. See
// D3DVertexDeclaration.h.
#include "Graphics/D3DVertexDeclaration.h"

#include "Foundation/LogFile.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/VertexFormat.h"

namespace velmar
{

namespace
{

// Null when there is no graphics object or it has no device; both callers test for that.
GraphicsDeviceInterface* Device()
{
    D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance();
    return graphics != nullptr ? graphics->GetDevice() : nullptr;
}

} // namespace

D3DVertexDeclaration::D3DVertexDeclaration() = default;

D3DVertexDeclaration::~D3DVertexDeclaration()
{
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ForgetVertexDeclaration(this);
    }
    ReleaseDeclaration();
}

// Clears the element list along with the device declaration, so the two go together. It may be
// called repeatedly, since the handle is reset to None after the first release.
void D3DVertexDeclaration::ReleaseDeclaration()
{
    if (declaration != DeviceVertexDeclaration::None)
    {
        if (GraphicsDeviceInterface* device = Device())
        {
            device->ReleaseVertexDeclaration(declaration);
        }
        declaration = DeviceVertexDeclaration::None;
    }
    elements.clear();
}

bool D3DVertexDeclaration::Create(uint32_t bits)
{
    // Without this, a second Create would append its elements after the end element of the first
    // list.
    ReleaseDeclaration();
    formatBits = bits;
    const GraphicsDevice* graphics = GraphicsDevice::GetInstance();
    const bool shaders = graphics != nullptr && graphics->AreShadersEnabled();

    // Serves as the offset of the next element during the loop and as the vertex size after it.
    // Rows of 12, 12 and 4 bytes with one element each land at offsets 0, 12 and 24 and give a
    // size of 28. Offsets follow the order of the table, not the order of the bits.
    uint32_t size = 0;
    fvf = 0;
    for (const VertexFormatRow& row : VertexFormatTable)
    {
        if ((bits & row.bit) == 0)
        {
            continue;
        }
        // A row with several elements yields the same usage several times, told apart by the usage
        // index i: 0, 1 and so on.
        for (uint32_t i = 0; i < row.elements; ++i)
        {
            elements.push_back(VertexElement{0, static_cast<uint16_t>(size), row.declType, DeclMethod::Default,
                                             row.usage, static_cast<uint8_t>(i)});
            size += row.bytes;
            if (!shaders)
            {
                fvf |= row.fvf;
            }
        }
    }
    // The device call below gets a bare pointer with no length, so this element is what tells it
    // where the list stops. It is not counted in the vertex size.
    elements.push_back(VertexElement{DeclEndStream, 0, DeclType::Unused, 0, 0, 0});
    vertexSize = static_cast<int>(size);

    GraphicsDeviceInterface* device = Device();
    if (device == nullptr || device->CreateVertexDeclaration(elements.data(), declaration) != DeviceResult::Ok)
    {
        LogLine("Error: CreateVertexDeclaration() failed\r\n");
        if (RenderStateManager* states = RenderStateManager::GetInstance())
        {
            states->ForgetVertexDeclaration(this);
        }
        // With the handle already None, ReleaseDeclaration makes no device call and only empties
        // the element list.
        declaration = DeviceVertexDeclaration::None;
        ReleaseDeclaration();
        return false;
    }
    LogLine("Created vertex declaration with format %08x and size %d\r\n", bits, vertexSize);
    return true;
}

} // namespace velmar
