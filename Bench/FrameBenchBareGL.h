// FrameBenchBareGL: the floor of the frame benchmark, a plain OpenGL program
// that draws the generated world (FrameBenchScene.h) with no engine at all.
//
// It draws what the engine's render queue draws, in the same order: every
// visible entity's two subsets in the ambient pass (texture x ambient x
// diffuse x the scene's ambient, depth test LESSEQUAL with writes), then per
// point light the same entities again, added (ONE, ONE, depth EQUAL, no
// writes, per-vertex diffuse with the light's attenuation and range), then
// the billboards as one batch of camera-facing quads (ONE, ONE). Visibility
// is the engine's test (framebench::Visible). It is written as one would
// write it by hand: a program per pass, a buffer pair per model, the state
// of a pass set once, and per draw only the world matrix, the material
// colour and the texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace framebench
{

struct FrameRun
{
    // Wall-clock seconds per frame, from the start of its work to the end of
    // its present.
    std::vector<double> frameSeconds;
    // The entities drawn in the ambient pass, over all frames.
    uint64_t visibleEntities = 0;
    // The mean of each of R, G, B over the last frame's picture.
    double meanRed = 0.0;
    double meanGreen = 0.0;
    double meanBlue = 0.0;
    // Empty when the run worked.
    std::string error;
};

// The bare program in a window and a context of its own, which draws one
// frame at a time, so that its frames can take turns with the engine's and
// both sides see the same load on the machine.
class BareGL
{
public:
    BareGL();
    ~BareGL();
    BareGL(const BareGL&) = delete;
    BareGL& operator=(const BareGL&) = delete;

    // Opens the window and makes everything; false with run.error set.
    bool Start();
    // Makes its context current: before each of its frames.
    void MakeCurrent();
    // Frame number frame of the run, timed into run.frameSeconds (the last
    // one is read back into the mean colour instead).
    void DrawFrame(int frame);
    void Stop();

    FrameRun run;

private:
    struct Objects;
    void* window = nullptr;
    void* context = nullptr;
    std::unique_ptr<Objects> objects;
};

// The means of a picture's channels, its bytes B, G, R, A.
void MeanColour(const uint8_t* bytes, int width, int height, int pitch, FrameRun& run);

} // namespace framebench
