// SkinMeshAnimation: reading and checking ".anim" files, and finding the
// frames around a time. See SkinMeshAnimation.h.
#include "Graphics/SkinMeshAnimation.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace velmar
{

namespace
{

// The magic with its terminator: the field is compared as a C text.
constexpr char Magic[] = "ANIM1.0";

// Header fields, by byte offset.
constexpr size_t BoneCountAt = 8;
constexpr size_t RootBoneAt = 12;
constexpr size_t FrameCountAt = 16;
constexpr size_t NameBlockSizeAt = 20;
constexpr size_t FlagsAt = 24;

// A stored 32767 decodes to 1.0 and -32767 to -1.0.
constexpr float RotationScale = 32767.0f;

// Puts the value together byte by byte, so neither the alignment of the address nor the byte order
// of the machine matters: the bytes 1C 00 00 00 give 28.
uint32_t Load32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

float LoadFloat(const uint8_t* at)
{
    // The bits are copied into the float, not read through a cast pointer, which would break the
    // aliasing rules and could read a misaligned address.
    const uint32_t bits = Load32(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

float LoadRotationComponent(const uint8_t* at)
{
    // The two bytes are joined unsigned and their bits then taken as signed: 01 80 becomes 0x8001,
    // which is -32767 and decodes to -1.0.
    const auto bits = static_cast<uint16_t>(at[0] | (at[1] << 8));
    int16_t stored = 0;
    std::memcpy(&stored, &bits, sizeof(stored));
    return static_cast<float>(stored) / RotationScale;
}

} // namespace

SkinMeshAnimation::SkinMeshAnimation() : Resource(ResourceType::SkinMeshAnimation)
{
    // The member's own initializer leaves zeros, and 0 is a valid track; without this fill an
    // unloaded clip would claim track 0 for every bone.
    trackOfTableBone.fill(-1);
}

SkinMeshAnimation::~SkinMeshAnimation() = default;

void SkinMeshAnimation::Clear()
{
    boneCount = 0;
    rootBone = 0;
    trackOfTableBone.fill(-1);
    boneNames.clear();
    frames.clear();
    length = 0.0f;
    hasLoopFrame = false;
}

bool SkinMeshAnimation::Load(const String& clipName)
{
    const String path = String("Animations/") + clipName + ".anim";
    FileManager* files = FileManager::GetInstance();
    uint8_t* loaded = nullptr;
    const uint32_t size = files != nullptr ? files->Load(path.GetText(), true, &loaded) : 0;
    // Takes ownership before the null test, so the buffer is freed on every way out of the
    // function.
    const std::unique_ptr<uint8_t[]> image(loaded);
    if (loaded == nullptr)
    {
        return false;
    }
    // Set before the image is read, because the success line in LoadImage prints GetFilePath.
    SetFilePath(path);
    return LoadImage(clipName, image.get(), size);
}

bool SkinMeshAnimation::LoadImage(const String& clipName, const uint8_t* image, size_t size)
{
    // Empties the clip before any test, so a refused reload does not leave the earlier clip's
    // frames behind.
    Clear();
    if (image == nullptr || size < sizeof(Magic) || std::memcmp(image, Magic, sizeof(Magic)) != 0)
    {
        LogLine("Error: SkinMeshAnimation::Load(%s), incorrect version\r\n", clipName.GetText());
        return false;
    }
    // Every refusal from here on goes through this, since some members may already be filled; it
    // logs, empties them all and gives the false to return.
    const auto refuse = [&](const char* fault) {
        LogLine("Error: SkinMeshAnimation::Load(%s), %s\r\n", clipName.GetText(), fault);
        Clear();
        return false;
    };
    if (size < HeaderSize)
    {
        return refuse("the header is cut short");
    }

    const uint64_t tracks = Load32(image + BoneCountAt);
    const uint64_t frameCount = Load32(image + FrameCountAt);
    const uint64_t nameBlockSize = Load32(image + NameBlockSizeAt);
    const uint64_t fileSize = size;
    // Each name takes at least its terminator, so a track count beyond the
    // block size cannot be met; the test comes first so that no vector is
    // sized by a count the file cannot hold.
    if (HeaderSize + nameBlockSize > fileSize || tracks > nameBlockSize)
    {
        return refuse("the name block lies outside the file");
    }
    if (frameCount == 0)
    {
        return refuse("the clip has no frames");
    }
    const uint64_t frameSize = sizeof(float) + KeySize * tracks;
    const uint64_t framesAt = HeaderSize + nameBlockSize;
    // Dividing the bytes left avoids multiplying two counts taken from the file. With 2 tracks a
    // frame is 4 + 20 x 2 = 44 bytes, so 100 bytes after the name block hold 2 frames and a count
    // of 3 is refused. The subtraction cannot go below zero, as the name block was found to end
    // inside the file. Bytes left over after the last frame are accepted.
    if ((fileSize - framesAt) / frameSize < frameCount)
    {
        return refuse("the frames lie outside the file");
    }

    boneCount = static_cast<int32_t>(tracks);
    rootBone = static_cast<int32_t>(Load32(image + RootBoneAt));
    hasLoopFrame = (Load32(image + FlagsAt) & LoopFrameFlag) != 0;

    boneNames.reserve(static_cast<size_t>(tracks));
    const auto* names = reinterpret_cast<const char*>(image + HeaderSize);
    size_t at = 0;
    for (int32_t track = 0; track < boneCount; ++track)
    {
        // The search stops at the end of the name block. When the earlier names have used the
        // block up, the length is 0, nothing is found and the clip is refused.
        const void* end = std::memchr(names + at, 0, static_cast<size_t>(nameBlockSize) - at);
        if (end == nullptr)
        {
            return refuse("a track name runs past the name block");
        }
        const String trackName(names + at);
        at = static_cast<size_t>(static_cast<const char*>(end) - names) + 1;
        const int tableIndex = GetBoneNameIndex(trackName.GetText());
        if (tableIndex < 0)
        {
            // A track no bone can ever take; playing would index the table
            // with -1.
            char fault[96];
            std::snprintf(fault, sizeof(fault), "track %d is not named after a bone of the bone table",
                          static_cast<int>(track));
            return refuse(fault);
        }
        // A later track of the same name wins.
        trackOfTableBone[static_cast<size_t>(tableIndex)] = track;
        // Added for repeated names too, so that an index into boneNames is always the track
        // number.
        boneNames.push_back(trackName);
    }

    frames.resize(static_cast<size_t>(frameCount));
    const uint8_t* record = image + framesAt;
    for (AnimationFrame& frame : frames)
    {
        frame.time = LoadFloat(record);
        record += sizeof(float);
        frame.keys.resize(static_cast<size_t>(tracks));
        for (AnimationKey& key : frame.keys)
        {
            // Eight bytes of rotation and twelve of position make up the KeySize step below; a
            // change to this layout has to change KeySize with it.
            key.rotation = Quaternion(LoadRotationComponent(record), LoadRotationComponent(record + 2),
                                      LoadRotationComponent(record + 4), LoadRotationComponent(record + 6));
            key.position = Vector3(LoadFloat(record + 8), LoadFloat(record + 12), LoadFloat(record + 16));
            record += KeySize;
        }
    }
    // There is a last frame to read, because a frame count of 0 was refused above.
    length = frames.back().time;

    LogLine("Created skinmesh animation %s, bone count %d\r\n", GetFilePath().GetText(), static_cast<int>(boneCount));
    return true;
}

AnimationKeyPosition SkinMeshAnimation::FindKey(float time, bool looping) const
{
    AnimationKeyPosition position;
    size_t used = frames.size();
    // With two frames, the second a loop frame, one is left and the first frame's pose holds
    // throughout.
    if (hasLoopFrame && !looping && used > 1)
    {
        --used;
    }
    if (used < 2)
    {
        // One frame (or none, which no load leaves): its pose throughout.
        return position;
    }
    for (size_t i = 0; i + 1 < used; ++i)
    {
        const float from = frames[i].time;
        const float to = frames[i + 1].time;
        // A time equal to a frame's own belongs to the interval that starts there. Two frames with
        // the same time can never match, so the division below has no zero divisor. With frames at
        // 0, 0.5 and 1.0, the time 0.75 gives key 1 and fraction 0.5.
        if (from <= time && time < to)
        {
            position.key = static_cast<int32_t>(i);
            position.fraction = (time - from) / (to - from);
            return position;
        }
    }
    // No interval held the time. The last used frame is expressed as the end of the interval
    // before it, so that key + 1 is still a used frame: with 4 frames used, key 2 and fraction 1
    // give frame 3.
    position.key = static_cast<int32_t>(used - 2);
    position.fraction = 1.0f;
    return position;
}

} // namespace velmar
