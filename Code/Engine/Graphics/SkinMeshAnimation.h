// SkinMeshAnimation: one skeletal animation clip, the resource (type 19) read
// from "Animations/" + name + ".anim" and shared by every channel that plays
// it (SkinMeshAnimationContainer).
//
// A clip is a list of frames in ascending time; each frame holds one key per
// track, the track's bone pose relative to its parent (a rotation and a
// position). Tracks are named with the names of BoneNameTable and mapped
// through it at load time, so playing never compares names:
// GetTrackOfTableBone(table index) is the track that drives that bone, or -1.
// Rotations are stored as 16-bit integers and decoded once, here.
//
// The file (little-endian):
//     0   8   magic "ANIM1.0" with its NUL
//     8   4   bone count: the number of tracks
//     12  4   root bone (kept, not used for playing)
//     16  4   frame count
//     20  4   name block size in bytes
//     24  4   flags: bit 0, the last frame repeats the first (a loop frame)
//     28      the name block: bone count NUL-terminated track names, then
//             zero bytes up to the block size
//     28 + name block size: frame count frames, each its time (float
//             seconds) and then per track in name order the rotation as four
//             int16 w, x, y, z (component x 32767, truncated) and the
//             position as three floats: 4 + 20 x bone count bytes a frame.
//
// A file is refused as a whole, with one "Error: " line, unless every name
// and every frame lies inside it, every track name is in the bone table, and
// it has at least one frame; all of it is measured in 64 bits, so no count
// can wrap a size. A clip of one frame holds that pose at every time.
#pragma once

#include "Foundation/Quaternion.h"
#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "Foundation/Vector3.h"
#include "Graphics/BoneNameTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar
{

// One track's pose in one frame, relative to the bone's parent.
struct AnimationKey
{
    Quaternion rotation;
    Vector3 position;
};

struct AnimationFrame
{
    float time = 0.0f;
    // One per track, in track order.
    std::vector<AnimationKey> keys;
};

// Where a time falls in a clip: between frame key and the one after it (the
// same frame for a clip of one frame), fraction 0 to 1 of the way.
struct AnimationKeyPosition
{
    int32_t key = 0;
    float fraction = 0.0f;
};

class SkinMeshAnimation : public Resource
{
public:
    static constexpr size_t HeaderSize = 28;
    static constexpr size_t KeySize = 20;
    static constexpr uint32_t LoopFrameFlag = 1;

    SkinMeshAnimation();
    ~SkinMeshAnimation() override;

    // Reads "Animations/" + name + ".anim". False for a missing file (no
    // message) or a refused one (one "Error: " line); on success it logs
    // "Created skinmesh animation %s, bone count %d\r\n".
    bool Load(const String& clipName);
    // Reads a file image; what Load does once it has the bytes. clipName is
    // for the messages.
    bool LoadImage(const String& clipName, const uint8_t* image, size_t size);

    // The frames around the time. A clip with a loop frame played without
    // looping leaves that last frame out. At or after the last frame used,
    // and before the first, the answer is the last frame used, whole.
    AnimationKeyPosition FindKey(float time, bool looping) const;

    int32_t GetBoneCount() const { return boneCount; }
    int32_t GetRootBone() const { return rootBone; }
    // The track of a BoneNameTable index, or -1 (also for an index outside
    // the table).
    int32_t GetTrackOfTableBone(int32_t tableIndex) const
    {
        return tableIndex >= 0 && tableIndex < BoneNameTable::Count ? trackOfTableBone[static_cast<size_t>(tableIndex)]
                                                                    : -1;
    }
    const std::vector<String>& GetBoneNames() const { return boneNames; }
    const std::vector<AnimationFrame>& GetFrames() const { return frames; }
    size_t GetFrameCount() const { return frames.size(); }
    // The time of the last frame.
    float GetLength() const { return length; }
    bool HasLoopFrame() const { return hasLoopFrame; }

private:
    // Empties everything a load fills.
    void Clear();

    int32_t boneCount = 0;
    int32_t rootBone = 0;
    std::array<int32_t, BoneNameTable::Count> trackOfTableBone{};
    std::vector<String> boneNames;
    std::vector<AnimationFrame> frames;
    float length = 0.0f;
    bool hasLoopFrame = false;
};

} // namespace velmar
