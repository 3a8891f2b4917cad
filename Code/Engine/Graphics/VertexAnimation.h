// VertexAnimation: one ".vertanim" file, complete key frames of a mesh's
// vertices, kept as the file image and read in place.
//
// The file (little-endian):
//     0   16  magic "VERTEXANIM1.0" and three zero bytes
//     16  4   frame count (at least 2)
//     20  4   vertex count
//     24  4   position flag (must be 1)
//     28  4   normal flag (0 or 1)
//     32  4   \ two component flags that must be 0
//     36  4   /
//     40  4   texture-coordinate flag (0 or 1)
//     44  4   colour flag (0 or 1)
//     48  4   end mode: 0 clamp, 1 loop, 2 ping-pong
//     52      the frames: each its time (float seconds) and then the vertex
//             count vertices of the layout; frame i at 52 + i x frame size
// The file must be exactly 52 + frame count x frame size bytes.
//
// Layouts: the normal, texture-coordinate and colour flags pick one; within
// a vertex the components stand as position (3 floats), normal (3 floats),
// colour (packed ARGB) and texture coordinate (2 floats), which is also the
// order of the engine's vertex-format bits, so each layout is one bit set:
//     layout  normal  texcoord  colour  bits   size
//     0       0       1         1       0x61   24
//     3       0       0         1       0x21   16
//     4       0       0         0       0x01   12
//     6       1       0         0       0x05   24
//     7       1       1         0       0x45   32
//     8       1       1         1       0x65   36
// (the numbers index a table of nine layouts; the other three never load).
//
// Construction throws FileManagerException: FileNotFound for a missing file,
// ReadError when fewer bytes arrive than the file's size, FormatError for
// anything else that is wrong. Key times must increase strictly from frame
// to frame, or the interpolation would divide by zero, and a looping
// animation must end above 0, or its time could never come back into range.
//
// Playback lives in a State that the animation advances and interpolates
// from; the animation itself is never changed, so any number of vertex
// buffers can play it at once:
//     VertexAnimation::State state = animation.StartState(*buffer);  // throws when it does not fit
//     animation.Advance(state, dt);
//     animation.Interpolate(state, lockedVertices);
#pragma once

#include "Foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar
{

class VertexBuffer;

class VertexAnimation
{
public:
    static constexpr uint32_t HeaderSize = 52;
    static constexpr int LayoutCount = 9;

    enum EndMode : uint32_t
    {
        Clamp = 0,    // rests on the last frame
        Loop = 1,     // starts again from the first frame's time, taken as 0
        PingPong = 2, // runs back to the first frame, then forward again
    };

    // Where one vertex buffer is in the animation: A and B are the two
    // frames around the time, B the one after A.
    struct State
    {
        uint32_t direction = Forward;
        float time = 0.0f;
        uint32_t frameA = 0;
        uint32_t frameB = 1;
    };
    static constexpr uint32_t Forward = 1;
    static constexpr uint32_t Backward = 0;

    explicit VertexAnimation(const String& path);

    VertexAnimation(const VertexAnimation&) = delete;
    VertexAnimation& operator=(const VertexAnimation&) = delete;

    // The layout of those flags, or -1 when they name none that loads.
    static int GetLayout(uint32_t normal, uint32_t textureCoordinate, uint32_t colour);
    // The vertex size of a layout number 0 to 8 (0 outside).
    static uint32_t GetLayoutVertexSize(int layout);

    int GetLayout() const { return layout; }
    uint32_t GetVertexSize() const { return vertexSize; }
    uint32_t GetFrameSize() const { return frameSize; }
    uint32_t GetFrameCount() const { return frameCount; }
    uint32_t GetVertexCount() const { return vertexCount; }
    EndMode GetEndMode() const { return endMode; }
    // The vertex-format bits the layout is (VertexFormat.h).
    uint32_t GetFormatBits() const;
    float GetFrameTime(uint32_t frame) const;

    // True when the buffer holds exactly the file's vertices: the same
    // vertex count, vertex size and, when the buffer knows its declaration,
    // the same format bits, in memory enough for all of them.
    bool Fits(const VertexBuffer& buffer) const;
    // The state at the start; throws VertexAnimationException::Incompatible
    // when the buffer does not fit.
    State StartState(const VertexBuffer& buffer) const;
    // Moves the state on by seconds and to the frames around its new time;
    // a step that is not a finite number leaves it as it is.
    void Advance(State& state, float seconds) const;
    // Writes the vertex count vertices at the state's time into vertices
    // (vertex count x vertex size bytes).
    void Interpolate(const State& state, void* vertices) const;

private:
    const uint8_t* GetFrame(uint32_t frame) const
    {
        return image.data() + HeaderSize + static_cast<size_t>(frame) * frameSize;
    }
    // Throws FormatError unless the header and the size agree.
    void Validate() const;

    std::vector<uint8_t> image; // the whole file, unchanged
    int layout = -1;
    uint32_t vertexSize = 0;
    uint32_t frameSize = 0;
    uint32_t frameCount = 0;
    uint32_t vertexCount = 0;
    EndMode endMode = Clamp;
};

} // namespace velmar
