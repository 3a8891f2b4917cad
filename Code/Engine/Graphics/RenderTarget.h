// RenderTarget: what a frame is drawn into, as a resource (resource type 17).
//
// The system draws into one: the "BackBuffer" target of the render-target
// container, which wraps the device's back buffer and automatic depth buffer.
// A target may also wrap a render-target texture of its own size and format
// with a depth-stencil surface of its own. A frame is BeginRender (the
// device-loss test, the surfaces bound, the clear, the scene begun), any
// number of ApplyPassMode, then EndRender (the scene ended and, for the back
// buffer, presented).
//
// The clear colour (ARGB) is set by the world before each frame; the clear
// flags say what BeginRender clears: bit 0 the colour, bit 1 the depth (3 at
// first). The target holds one reference on its texture and its depth
// stencil and gives them back to their containers when it goes.
//
// D3DRenderTarget implements it; the base draws nothing.
#pragma once

#include "Foundation/Resource.h"

#include <cstdint>

namespace velmar
{

class DepthStencil;
class Texture;

class RenderTarget : public Resource
{
public:
    RenderTarget();
    ~RenderTarget() override;

    virtual bool Create(int width, int height, int formatIndex, bool depth);
    virtual bool BeginRender();
    virtual void EndRender();
    virtual void ApplyPassMode();

    bool IsBackBuffer() const { return backBuffer; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetFormatIndex() const { return formatIndex; }
    Texture* GetTexture() const { return texture; }
    DepthStencil* GetDepthStencil() const { return depthStencil; }
    uint32_t GetClearColour() const { return clearColour; }
    void SetClearColour(uint32_t argb) { clearColour = argb; }
    uint32_t GetClearFlags() const { return clearFlags; }
    void SetClearFlags(uint32_t flags) { clearFlags = flags; }

protected:
    bool backBuffer = false;
    int width = 0;
    int height = 0;
    int formatIndex = 0;
    Texture* texture = nullptr;
    DepthStencil* depthStencil = nullptr;
    uint32_t clearColour = 0;
    uint32_t clearFlags = 3;
};

} // namespace velmar
