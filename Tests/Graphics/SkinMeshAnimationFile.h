// SkinMeshAnimationFile: writes ".anim" clips for the tests, since no tool of
// the program makes them yet.
//
// A clip is its track names, flags and frames; Bytes() gives the file image
// with the name block padded as the format lays it out, and Put32 alters an
// image to make the forms the reader refuses.
//
//     test::SkinMeshAnimationFile clip;
//     clip.tracks = {"Bip01", "Bip01_Head"};
//     clip.AddFrame(0.0f, {{}, {}});
//     clip.AddFrame(1.0f, {{turn, {0, 1, 0}}, {}});
//     test::WriteBinary("Animations/nod.anim", clip.Bytes());
#pragma once

#include "Foundation/Quaternion.h"
#include "Foundation/Vector3.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velmar::test
{

struct SkinMeshAnimationFile
{
    // Header fields by byte offset.
    static constexpr size_t BoneCountAt = 8;
    static constexpr size_t RootBoneAt = 12;
    static constexpr size_t FrameCountAt = 16;
    static constexpr size_t NameBlockSizeAt = 20;
    static constexpr size_t FlagsAt = 24;
    static constexpr size_t HeaderSize = 28;

    struct Key
    {
        Quaternion rotation;
        Vector3 position;
    };
    struct Frame
    {
        float time = 0.0f;
        std::vector<Key> keys;
    };

    std::string magic = "ANIM1.0";
    std::vector<std::string> tracks;
    uint32_t rootBone = 0;
    uint32_t flags = 0;
    std::vector<Frame> frames;

    void AddFrame(float time, std::vector<Key> keys) { frames.push_back({time, std::move(keys)}); }

    // The names' length with their terminators, cut down to a multiple of
    // 4, plus 4.
    size_t NameBlockSize() const
    {
        size_t total = 0;
        for (const std::string& name : tracks)
            total += name.size() + 1;
        return total / 4 * 4 + 4;
    }

    static void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        for (size_t k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out(HeaderSize, 0);
        std::memcpy(out.data(), magic.c_str(), std::min<size_t>(magic.size() + 1, 8));
        Put32(out, BoneCountAt, static_cast<uint32_t>(tracks.size()));
        Put32(out, RootBoneAt, rootBone);
        Put32(out, FrameCountAt, static_cast<uint32_t>(frames.size()));
        Put32(out, NameBlockSizeAt, static_cast<uint32_t>(NameBlockSize()));
        Put32(out, FlagsAt, flags);
        const size_t block = out.size();
        for (const std::string& name : tracks)
            out.insert(out.end(), name.c_str(), name.c_str() + name.size() + 1);
        out.resize(block + NameBlockSize(), 0);
        const auto append32 = [&](uint32_t value) {
            out.resize(out.size() + 4);
            Put32(out, out.size() - 4, value);
        };
        const auto appendFloat = [&](float value) {
            uint32_t bits = 0;
            std::memcpy(&bits, &value, 4);
            append32(bits);
        };
        const auto append16 = [&](float component) {
            const auto stored = static_cast<int16_t>(component * 32767.0f);
            const auto bits = static_cast<uint16_t>(stored);
            out.push_back(static_cast<uint8_t>(bits));
            out.push_back(static_cast<uint8_t>(bits >> 8));
        };
        for (const Frame& frame : frames)
        {
            appendFloat(frame.time);
            for (size_t track = 0; track < tracks.size(); ++track)
            {
                const Key key = track < frame.keys.size() ? frame.keys[track] : Key();
                append16(key.rotation.w);
                append16(key.rotation.x);
                append16(key.rotation.y);
                append16(key.rotation.z);
                appendFloat(key.position.x);
                appendFloat(key.position.y);
                appendFloat(key.position.z);
            }
        }
        return out;
    }
};

// A rotation of angle radians about a unit axis.
inline Quaternion AxisRotation(float angle, const Vector3& axis)
{
    Quaternion q;
    q.FromAxisAngle(angle, axis);
    return q;
}

} // namespace velmar::test
