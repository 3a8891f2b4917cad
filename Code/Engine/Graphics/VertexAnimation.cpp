// VertexAnimation: reading and checking the file, the end modes and the
// interpolation. See VertexAnimation.h.
#include "Graphics/VertexAnimation.h"

#include "Foundation/FileManager.h"
#include "Graphics/D3DVertexBuffer.h"
#include "Graphics/VertexAnimationException.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexDeclaration.h"
#include "Graphics/VertexFormat.h"

#include <cmath>
#include <cstring>

namespace velmar
{

namespace
{

// Loads key frames from a file image and blends two neighbouring frames into a caller's vertex
// memory. The constructor does all the checking, so that playback can index frames and divide by
// time differences without testing again. StartState gives the first state for a buffer that fits,
// Advance moves its time and frame pair, and Interpolate reads that pair. Playback position is
// kept in the caller's State, while the image and the values derived from it stay fixed after
// construction.
const uint8_t Magic[16] = {'V', 'E', 'R', 'T', 'E', 'X', 'A', 'N', 'I', 'M', '1', '.', '0', 0, 0, 0};

// Header fields, by byte offset.
constexpr size_t FrameCountAt = 16;
constexpr size_t VertexCountAt = 20;
constexpr size_t PositionFlagAt = 24;
constexpr size_t NormalFlagAt = 28;
constexpr size_t ComponentFlagAt = 32;
constexpr size_t OtherComponentFlagAt = 36;
constexpr size_t TextureCoordinateFlagAt = 40;
constexpr size_t ColourFlagAt = 44;
constexpr size_t EndModeAt = 48;

constexpr uint32_t LayoutVertexSizes[VertexAnimation::LayoutCount] = {24, 20, 28, 16, 12, 16, 24, 32, 36};

// The layouts that load, by (normal, texture coordinate, colour).
struct LayoutRow
{
    uint32_t normal;
    uint32_t textureCoordinate;
    uint32_t colour;
    int layout;
    uint32_t formatBits;
};
// Flags are compared for exact equality, so a flag of 2 matches no row, and neither does a
// combination left out here, such as texture coordinates alone (0, 1, 0). Both end as layout -1,
// which the constructor refuses.
constexpr LayoutRow LayoutRows[] = {
    {0, 1, 1, 0, VertexFormatBits::Position | VertexFormatBits::Colour | VertexFormatBits::TexCoord1},
    {0, 0, 1, 3, VertexFormatBits::Position | VertexFormatBits::Colour},
    {0, 0, 0, 4, VertexFormatBits::Position},
    {1, 0, 0, 6, VertexFormatBits::Position | VertexFormatBits::Normal},
    {1, 1, 0, 7, VertexFormatBits::Position | VertexFormatBits::Normal | VertexFormatBits::TexCoord1},
    {1, 1, 1, 8,
     VertexFormatBits::Position | VertexFormatBits::Normal | VertexFormatBits::Colour | VertexFormatBits::TexCoord1},
};

// A normal pair this close to parallel keeps frame A's normal: the
// spherical interpolation divides by a sine that goes to 0.
constexpr float ParallelNormals = 0.9999f;

// Built from single bytes, so the result does not depend on the host's byte order; ReadFloat and
// ReadFloats copy the bytes as they stand and rely on a little-endian host.
uint32_t ReadUint32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

float ReadFloat(const uint8_t* at)
{
    float value = 0.0f;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void ReadFloats(const uint8_t* at, float* values, int count)
{
    std::memcpy(values, at, sizeof(float) * static_cast<size_t>(count));
}

// One 8-bit channel. The times before the first frame (a file whose first
// time is above 0) give t below 0, and a channel could leave 0 to 255.
uint32_t LerpChannel(uint32_t a, uint32_t b, float t)
{
    const float value = static_cast<float>(a) + t * (static_cast<float>(b) - static_cast<float>(a));
    // Written as a negation so that a NaN also ends as 0 and never reaches the integer conversion
    // at the end.
    if (!(value > 0.0f))
    {
        return 0;
    }
    if (value >= 255.0f)
    {
        return 255;
    }
    // The fraction is dropped: 10 to 21 at t 0.5 is 15.5 and gives 15.
    return static_cast<uint32_t>(value);
}

// Blends each byte by itself, so no channel can carry into its neighbour.
uint32_t LerpColour(uint32_t a, uint32_t b, float t)
{
    uint32_t result = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8)
    {
        result |= LerpChannel((a >> shift) & 0xFF, (b >> shift) & 0xFF, t) << shift;
    }
    return result;
}

// Blends along the arc between two normals, which are expected to have a length of about 1. For
// normals at right angles and t 0.5 both weights are sin 45° / sin 90°, about 0.707, and the
// result keeps length 1, where a straight blend would shrink it to 0.707.
void SlerpNormal(const float* a, const float* b, float t, float* out)
{
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    if (dot >= ParallelNormals)
    {
        out[0] = a[0];
        out[1] = a[1];
        out[2] = a[2];
        return;
    }
    // Normals a little longer than 1 would put the cosine outside acos's range.
    const float theta = std::acos(dot < -1.0f ? -1.0f : dot);
    const float sine = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sine;
    const float wb = std::sin(t * theta) / sine;
    for (int k = 0; k < 3; ++k)
    {
        out[k] = wa * a[k] + wb * b[k];
    }
}

// An overshoot past an end, brought within one period: stepping a whole
// period at a time would never finish for a period too small to change a
// large time.
float WithinPeriod(float overshoot, float period)
{
    // An overshoot of 7.5 with a period of 2 becomes 1.5; one no longer than the period is
    // returned unchanged.
    return overshoot > period ? std::fmod(overshoot, period) : overshoot;
}

} // namespace

VertexAnimation::VertexAnimation(const String& path)
{
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr)
    {
        throw FileManagerException::ReadError;
    }
    files->RequireFile(path.GetText());
    const uint32_t size = files->GetFileSize(path.GetText());
    if (size < HeaderSize)
    {
        throw FileManagerException::FormatError;
    }
    uint8_t* loaded = nullptr;
    const uint32_t read = files->Load(path.GetText(), true, &loaded);
    // The checks below run on the bytes that arrived, whatever the size said.
    image.assign(loaded, loaded + (loaded != nullptr ? read : 0));
    // The image has its own copy by now, so the buffer is freed before the checks that may throw.
    delete[] loaded;
    // Tested before the header length, so that a short read is reported as a read error and not as
    // a bad format.
    if (image.size() < size)
    {
        throw FileManagerException::ReadError;
    }
    if (image.size() < HeaderSize)
    {
        throw FileManagerException::FormatError;
    }

    layout = GetLayout(ReadUint32(&image[NormalFlagAt]), ReadUint32(&image[TextureCoordinateFlagAt]),
                       ReadUint32(&image[ColourFlagAt]));
    // A layout of -1 has to be refused before the vertex size is taken from it.
    if (ReadUint32(&image[PositionFlagAt]) != 1 || ReadUint32(&image[ComponentFlagAt]) != 0 ||
        ReadUint32(&image[OtherComponentFlagAt]) != 0 || layout < 0)
    {
        throw FileManagerException::FormatError;
    }
    frameCount = ReadUint32(&image[FrameCountAt]);
    vertexCount = ReadUint32(&image[VertexCountAt]);
    vertexSize = GetLayoutVertexSize(layout);
    // In 64 bits: a vertex count near 2^32 times 36 bytes is far beyond 32
    // bits, and a wrapped frame size would let the frames run past the end
    // of the image.
    const uint64_t wholeFrame = static_cast<uint64_t>(vertexCount) * vertexSize + 4;
    // With 36-byte vertices, a count of 119304647 gives exactly 2^32 with the time included. Cut
    // to 32 bits that would be a frame size of 0, by which Validate would divide.
    if (wholeFrame > 0xFFFFFFFFull)
    {
        throw FileManagerException::FormatError;
    }
    frameSize = static_cast<uint32_t>(wholeFrame);
    // Validate needs the frame count and frame size set above. The end mode is converted only
    // afterwards, once its value is known to be one of the three; until then Validate reads it
    // from the image.
    Validate();
    endMode = static_cast<EndMode>(ReadUint32(&image[EndModeAt]));
}

void VertexAnimation::Validate() const
{
    if (std::memcmp(image.data(), Magic, sizeof(Magic)) != 0 || frameCount < 2 ||
        ReadUint32(&image[EndModeAt]) > PingPong)
    {
        throw FileManagerException::FormatError;
    }
    // By division, so that no product of the two counts can wrap.
    const uint64_t frameBytes = image.size() - HeaderSize;
    // Three frames of two position-only vertices take 28 bytes each, so exactly 84 must follow the
    // header. Until this holds, GetFrame may point past the image, which is why the times are read
    // only below.
    if (frameBytes % frameSize != 0 || frameBytes / frameSize != frameCount)
    {
        throw FileManagerException::FormatError;
    }

    // Every time finite and above the one before (a NaN compares false and
    // is refused with the rest), and a loop that ends above 0.
    float previous = ReadFloat(GetFrame(0));
    // The first time may be negative or above 0; it only has to be finite.
    if (!std::isfinite(previous))
    {
        throw FileManagerException::FormatError;
    }
    for (uint32_t frame = 1; frame < frameCount; ++frame)
    {
        const float time = ReadFloat(GetFrame(frame));
        // An infinite time would pass the comparison with the one before, so it needs its own
        // test.
        if (!(time > previous) || !std::isfinite(time))
        {
            throw FileManagerException::FormatError;
        }
        previous = time;
    }
    // Advance uses the last time as the loop's period, and WithinPeriod needs that above 0.
    if (ReadUint32(&image[EndModeAt]) == Loop && !(previous > 0.0f))
    {
        throw FileManagerException::FormatError;
    }
}

int VertexAnimation::GetLayout(uint32_t normal, uint32_t textureCoordinate, uint32_t colour)
{
    for (const LayoutRow& row : LayoutRows)
    {
        if (row.normal == normal && row.textureCoordinate == textureCoordinate && row.colour == colour)
        {
            return row.layout;
        }
    }
    return -1;
}

uint32_t VertexAnimation::GetLayoutVertexSize(int layoutNumber)
{
    return layoutNumber >= 0 && layoutNumber < LayoutCount ? LayoutVertexSizes[layoutNumber] : 0;
}

// Finds the row by layout number, the reverse of GetLayout, so the layout numbers in the table
// must stay unique.
uint32_t VertexAnimation::GetFormatBits() const
{
    for (const LayoutRow& row : LayoutRows)
    {
        if (row.layout == layout)
        {
            return row.formatBits;
        }
    }
    return 0;
}

float VertexAnimation::GetFrameTime(uint32_t frame) const
{
    return frame < frameCount ? ReadFloat(GetFrame(frame)) : 0.0f;
}

bool VertexAnimation::Fits(const VertexBuffer& buffer) const
{
    // The signs are tested before the casts, since a negative count or stride would turn into a
    // large unsigned value.
    if (buffer.GetVertexCount() < 0 || static_cast<uint32_t>(buffer.GetVertexCount()) != vertexCount ||
        buffer.GetStride() < 0 || static_cast<uint32_t>(buffer.GetStride()) != vertexSize ||
        buffer.GetMemorySize() < static_cast<uint64_t>(vertexCount) * vertexSize)
    {
        return false;
    }
    // Two layouts of one size (position and normal, or position, colour and
    // texture coordinate) differ only in the declaration.
    const auto* device = dynamic_cast<const D3DVertexBuffer*>(&buffer);
    const VertexDeclaration* declaration = device != nullptr ? device->GetDeclaration() : nullptr;
    // When no declaration can be had, the counts and sizes above decide alone.
    return declaration == nullptr || declaration->GetFormatBits() == GetFormatBits();
}

VertexAnimation::State VertexAnimation::StartState(const VertexBuffer& buffer) const
{
    if (!Fits(buffer))
    {
        throw VertexAnimationException::Incompatible;
    }
    // Frames 0 and 1 both exist, because Validate demands at least two. The time starts at 0 even
    // when the first key is later; Interpolate then extends the first pair backwards with t below
    // 0.
    return State{Forward, 0.0f, 0, 1};
}

// Adds the step in the current direction, then moves the frame pair one frame per pass until the
// time lies within it. At an end, the end mode rests, wraps or turns round, and the loop goes on
// to find the pair for the new time. A long step may therefore cross many frames in one call.
void VertexAnimation::Advance(State& state, float seconds) const
{
    const uint32_t last = frameCount - 1;
    const float firstTime = GetFrameTime(0);
    const float lastTime = GetFrameTime(last);
    if (!std::isfinite(seconds))
    {
        return;
    }
    state.time += state.direction == Forward ? seconds : -seconds;
    for (;;)
    {
        if (state.direction == Forward)
        {
            const float timeB = GetFrameTime(state.frameB);
            // A time equal to frame B's stays in this pair, where t is 1.
            if (!(state.time > timeB))
            {
                return;
            }
            if (state.frameB != last)
            {
                state.frameA = state.frameB;
                ++state.frameB;
                continue;
            }
            if (endMode == Clamp)
            {
                state.time = timeB;
                return;
            }
            const float overshoot = state.time - timeB;
            if (endMode == Loop)
            {
                state.frameA = 0;
                state.frameB = 1;
                // With keys at 0, 1 and 2, a time of 4.5 overshoots by 2.5 and wraps to 0.5. Later
                // passes walk on from the first pair if the wrapped time lies further along.
                state.time = WithinPeriod(overshoot, lastTime);
            }
            else
            {
                state.direction = Backward;
                // The time is mirrored at the last key, and the period is one trip there and back.
                // With keys at 0, 1 and 2, a time of 2.5 becomes 1.5 going backward, and 7
                // overshoots by 5, which is 1 within the period of 4, and becomes 1. The frame
                // pair stays, as it is already the last one.
                state.time = timeB - WithinPeriod(overshoot, 2.0f * (lastTime - firstTime));
            }
        }
        else
        {
            const float timeA = GetFrameTime(state.frameA);
            if (!(state.time < timeA))
            {
                return;
            }
            if (state.frameA != 0)
            {
                state.frameB = state.frameA;
                --state.frameA;
                continue;
            }
            if (endMode != PingPong)
            {
                // Only ping-pong runs backward; anything else rests here.
                state.time = timeA;
                return;
            }
            state.direction = Forward;
            // The same mirror at the first key: with that key at 0, a time of -0.5 becomes 0.5
            // going forward.
            state.time = timeA + WithinPeriod(timeA - state.time, 2.0f * (lastTime - firstTime));
        }
    }
}

// Walks both frames and the output in step, one vertex at a time. Neither the state's frame
// numbers nor the size of the output is tested here, so the state should come from StartState and
// Advance, and the memory must hold every vertex.
void VertexAnimation::Interpolate(const State& state, void* vertices) const
{
    const uint8_t* frameA = GetFrame(state.frameA);
    const uint8_t* frameB = GetFrame(state.frameB);
    const float timeA = ReadFloat(frameA);
    // The divisor is above 0 for neighbouring frames, because key times strictly increase. The
    // result is not held to 0 to 1.
    const float t = (state.time - timeA) / (ReadFloat(frameB) - timeA);
    const uint8_t* a = frameA + 4;
    const uint8_t* b = frameB + 4;
    auto* out = static_cast<uint8_t*>(vertices);

    // These three tests repeat the flag columns of LayoutRows by layout number; a new row there
    // needs them changed to match.
    const bool normals = layout >= 6;
    const bool colours = layout == 0 || layout == 3 || layout == 8;
    const bool textureCoordinates = layout == 0 || layout == 7 || layout == 8;
    for (uint32_t vertex = 0; vertex < vertexCount; ++vertex)
    {
        // Offset of the next component within the vertex, the same in both frames and the output.
        // For layout 8 it goes 0, 12, 24 and 28.
        size_t at = 0;
        float va[3];
        float vb[3];
        float result[3];

        ReadFloats(a, va, 3);
        ReadFloats(b, vb, 3);
        for (int k = 0; k < 3; ++k)
        {
            result[k] = va[k] + t * (vb[k] - va[k]);
        }
        std::memcpy(out, result, 12);
        at = 12;

        if (normals)
        {
            ReadFloats(a + at, va, 3);
            ReadFloats(b + at, vb, 3);
            SlerpNormal(va, vb, t, result);
            std::memcpy(out + at, result, 12);
            at += 12;
        }
        if (colours)
        {
            const uint32_t colour = LerpColour(ReadUint32(a + at), ReadUint32(b + at), t);
            std::memcpy(out + at, &colour, 4);
            at += 4;
        }
        if (textureCoordinates)
        {
            ReadFloats(a + at, va, 2);
            ReadFloats(b + at, vb, 2);
            for (int k = 0; k < 2; ++k)
            {
                result[k] = va[k] + t * (vb[k] - va[k]);
            }
            // Texture coordinates come last in the vertex, so the offset need not move on.
            std::memcpy(out + at, result, 8);
        }
        a += vertexSize;
        b += vertexSize;
        out += vertexSize;
    }
}

} // namespace velmar
