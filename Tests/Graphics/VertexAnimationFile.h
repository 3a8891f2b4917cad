// VertexAnimationFile: writes ".vertanim" files for the tests, since no tool
// of the program makes them.
//
// A file is its layout flags, end mode and key frames; Bytes() gives the
// file image, which a test may alter with PutUint32 / PutFloat to make the
// forms the reader refuses.
//
//     test::VertexAnimationFile file;
//     file.colour = 1;                      // position and colour, layout 3
//     file.AddFrame(0.0f, {{{0, 0, 0}, {}, 0xFFFF0000}});
//     file.AddFrame(1.0f, {{{1, 0, 0}, {}, 0xFF0000FF}});
//     test::WriteTextFile("flag.vertanim", file.Bytes());
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velmar::test
{

struct AnimatedVertex
{
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 1};
    uint32_t colour = 0xFFFFFFFF;
    float textureCoordinate[2] = {0, 0};
};

inline void PutUint32(std::string& bytes, size_t offset, uint32_t value)
{
    for (size_t k = 0; k < 4; ++k)
    {
        bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }
}

inline void PutFloat(std::string& bytes, size_t offset, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutUint32(bytes, offset, bits);
}

struct VertexAnimationFile
{
    static constexpr size_t HeaderSize = 52;

    uint32_t normal = 0;
    uint32_t textureCoordinate = 0;
    uint32_t colour = 0;
    uint32_t endMode = 0;
    std::vector<float> times;
    std::vector<std::vector<AnimatedVertex>> frames;

    void AddFrame(float time, std::vector<AnimatedVertex> vertices)
    {
        times.push_back(time);
        frames.push_back(std::move(vertices));
    }

    size_t VertexSize() const { return 12 + normal * 12 + colour * 4 + textureCoordinate * 8; }
    size_t FrameSize() const { return 4 + VertexSize() * (frames.empty() ? 0 : frames[0].size()); }
    // Where frame i starts in the image.
    size_t FrameAt(size_t frame) const { return HeaderSize + frame * FrameSize(); }

    std::string Bytes() const
    {
        std::string bytes(HeaderSize, '\0');
        std::memcpy(bytes.data(), "VERTEXANIM1.0", 13);
        PutUint32(bytes, 16, static_cast<uint32_t>(frames.size()));
        PutUint32(bytes, 20, static_cast<uint32_t>(frames.empty() ? 0 : frames[0].size()));
        PutUint32(bytes, 24, 1);
        PutUint32(bytes, 28, normal);
        PutUint32(bytes, 40, textureCoordinate);
        PutUint32(bytes, 44, colour);
        PutUint32(bytes, 48, endMode);
        for (size_t frame = 0; frame < frames.size(); ++frame)
        {
            Append(bytes, times[frame]);
            for (const AnimatedVertex& vertex : frames[frame])
            {
                Append(bytes, vertex.position, 3);
                if (normal != 0)
                {
                    Append(bytes, vertex.normal, 3);
                }
                if (colour != 0)
                {
                    bytes.append(reinterpret_cast<const char*>(&vertex.colour), 4);
                }
                if (textureCoordinate != 0)
                {
                    Append(bytes, vertex.textureCoordinate, 2);
                }
            }
        }
        return bytes;
    }

private:
    static void Append(std::string& bytes, float value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }
    static void Append(std::string& bytes, const float* values, int count)
    {
        for (int k = 0; k < count; ++k)
        {
            Append(bytes, values[k]);
        }
    }
};

} // namespace velmar::test
