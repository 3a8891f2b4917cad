// AnimatedMaterial: a material that shows a sequence of other materials, each
// for its own time, and starts again after the last (resource kind 0).
//
// Every read of the Material interface answers with the current frame's
// material, so whatever draws it sees the frame that is showing. Each frame
// holds one counted reference on its material (a static or another animated
// material). The material container advances all animated materials once a
// frame (Update); scripts jump to a frame (SetFrame), pause and play.
//
// Timing: the time left starts at -1 (never started, no current frame).
// Reset makes the first frame whose duration is not 0 current with 0 s left,
// so the first update moves on at once; SetFrame shows the chosen frame for
// its full duration. Update subtracts the elapsed time and, while the time
// left is below 0, steps to the next frame (after the last the first) and
// adds its duration; exactly 0 keeps the frame. Frames that are animated
// themselves advance through the container like any other.
//
// A material that cannot advance (no frames, or a full round of frames that
// lasts no time) is left where it is by Update, and Reset then starts it on
// its first frame. Reads of a material without a current frame answer with the
// container's default material. A frame can never contain the material it is
// added to, at any depth, so no read and no search goes round in a circle.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/Matrix4.h"
#include "Graphics/MaterialResource.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class AnimatedMaterial : public MaterialResource
{
public:
    struct Frame
    {
        Material* material = nullptr;
        float duration = 0.0f;
    };

    AnimatedMaterial();
    ~AnimatedMaterial() override;

    // Takes the other's frames (each material counted again), its time left
    // and its paused flag; the current frame becomes the one at the other's
    // index when the copied time left is not negative.
    AnimatedMaterial& operator=(const AnimatedMaterial& other);

    bool HasTextures() const override { return Current().HasTextures(); }
    bool GetVertexColour() const override { return Current().GetVertexColour(); }
    bool GetLit() const override { return Current().GetLit(); }
    int GetTextureCount() const override { return Current().GetTextureCount(); }
    Texture* GetTexture(int stage) const override { return Current().GetTexture(stage); }
    uint32_t GetBorderColour(int stage) const override { return Current().GetBorderColour(stage); }
    Matrix4& GetTextureMatrix(Matrix4& out, int stage) const override { return Current().GetTextureMatrix(out, stage); }
    Video* GetVideo() const override { return Current().GetVideo(); }
    VertexShader* GetVertexShader() const override { return Current().GetVertexShader(); }
    PixelShader* GetPixelShader() const override { return Current().GetPixelShader(); }
    int GetFillMode() const override { return Current().GetFillMode(); }
    bool GetZWrites() const override { return Current().GetZWrites(); }
    bool GetZEnable() const override { return Current().GetZEnable(); }
    bool GetAlphaBlend() const override { return Current().GetAlphaBlend(); }
    bool GetAlphaTest() const override { return Current().GetAlphaTest(); }
    int GetAlphaRef() const override { return Current().GetAlphaRef(); }
    int GetAlphaFunc() const override { return Current().GetAlphaFunc(); }
    float GetDepthBias() const override { return Current().GetDepthBias(); }
    int GetSrcBlend() const override { return Current().GetSrcBlend(); }
    int GetDestBlend() const override { return Current().GetDestBlend(); }
    int GetCullMode() const override { return Current().GetCullMode(); }
    void GetAddressModes(int stage, int& u, int& v, int& w) const override
    {
        Current().GetAddressModes(stage, u, v, w);
    }
    void GetFilters(int stage, int& mag, int& min, int& mip) const override
    {
        Current().GetFilters(stage, mag, min, mip);
    }
    const Colour& GetAmbient() const override { return Current().GetAmbient(); }
    const Colour& GetDiffuse() const override { return Current().GetDiffuse(); }
    const Colour& GetSpecular() const override { return Current().GetSpecular(); }
    float GetSpecularPower() const override { return Current().GetSpecularPower(); }
    const Colour& GetEmissive() const override { return Current().GetEmissive(); }
    float GetTransparency() const override { return Current().GetTransparency(); }
    float GetPointSize() const override { return Current().GetPointSize(); }
    bool GetCollision() const override { return Current().GetCollision(); }
    bool GetFog() const override { return Current().GetFog(); }
    uint32_t GetFogColour() const override { return Current().GetFogColour(); }
    float GetFogStartDistance() const override { return Current().GetFogStartDistance(); }
    float GetFogEndDistance() const override { return Current().GetFogEndDistance(); }
    int IsNormalMap(int stage) const override { return Current().IsNormalMap(stage); }
    int GetTextureCoords(int stage) const override { return Current().GetTextureCoords(stage); }
    // Every frame material is replaced by its "+Lighting" copy in lighting-
    // pass form; the durations and the timing stay.
    void MakeLightingPass() override;

    // Appends a frame with a reference on the material. Refused (false) for
    // null and for a material that is or contains this one.
    bool AddFrame(Material* material, float duration);
    int GetFrameCount() const { return static_cast<int>(frames.size()); }
    const Frame& GetFrame(int index) const { return frames[static_cast<size_t>(index)]; }
    // -1 before the first Reset or SetFrame.
    int GetCurrentFrameIndex() const { return current; }
    float GetTimeLeft() const { return timeLeft; }
    bool IsPaused() const { return paused; }

    // An index outside 0 to GetFrameCount() - 1 changes nothing.
    void SetFrame(int index);
    void Reset();
    void Update(float seconds);
    void Play() { paused = false; }
    void Pause() { paused = true; }

    bool IsWaiting() const { return timeLeft < 0.0f; }
    // Some frame lasts more than 0 seconds.
    bool HasDuration() const;
    // The material is a frame, or a frame of an animated frame at any depth.
    bool ContainsMaterial(const Material* material) const;
    void AddRefFrames();
    void ReleaseFrames();

private:
    friend class MaterialContainer;

    const Material& Current() const;
    // Drops the frames without giving their references back: only for the
    // container, which is about to delete every material anyway.
    void ForgetFrames();
    void ClearFrames();

    std::vector<Frame> frames;
    int current = -1;
    float timeLeft = -1.0f;
    bool paused = false;
};

} // namespace velmar
