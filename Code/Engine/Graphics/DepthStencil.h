// DepthStencil: a depth-stencil surface as a resource (resource type 4),
// held by the DepthStencilContainer. Render targets that draw into a texture
// take one of their own; the back buffer uses the device's automatic one.
// D3DDepthStencil implements it; the base makes nothing.
#pragma once

#include "Foundation/Resource.h"

namespace velmar
{

class DepthStencil : public Resource
{
public:
    DepthStencil();
    ~DepthStencil() override;

    virtual bool Create(int width, int height);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

protected:
    int width = 0;
    int height = 0;
};

} // namespace velmar
