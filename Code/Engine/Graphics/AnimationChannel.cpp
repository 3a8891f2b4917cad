// AnimationChannel: playing one clip. See AnimationChannel.h.
#include "Graphics/AnimationChannel.h"

#include "Graphics/SkinMeshAnimation.h"
#include "Graphics/SkinMeshAnimationContainer.h"

#include <algorithm>
#include <cmath>

namespace velmar
{

namespace
{

void AddReference(SkinMeshAnimation* clip)
{
    if (clip != nullptr)
    {
        clip->SetReferenceCount(clip->GetReferenceCount() + 1);
    }
}

void GiveBack(SkinMeshAnimation* clip)
{
    // At shutdown the container goes before the models whose channels still
    // hold clips; it has deleted them already, and there is nothing to give
    // back to.
    SkinMeshAnimationContainer* clips = SkinMeshAnimationContainer::GetInstance();
    if (clip != nullptr && clips != nullptr)
    {
        clips->Release(clip);
    }
}

} // namespace

AnimationChannel::AnimationChannel(const AnimationChannel& other)
{
    AddReference(other.animation);
    CopyFrom(other);
}

AnimationChannel& AnimationChannel::operator=(const AnimationChannel& other)
{
    // The new reference first: other may be this channel, or hold the same
    // clip with its last reference here.
    AddReference(other.animation);
    GiveBack(animation);
    CopyFrom(other);
    return *this;
}

AnimationChannel::~AnimationChannel()
{
    ReleaseAnimation();
}

void AnimationChannel::CopyFrom(const AnimationChannel& other)
{
    animation = other.animation;
    speed = other.speed;
    start = other.start;
    end = other.end;
    current = other.current;
    previous = other.previous;
    key = other.key;
    fraction = other.fraction;
    looping = other.looping;
    endReached = other.endReached;
    wrapped = other.wrapped;
}

void AnimationChannel::ReleaseAnimation()
{
    SkinMeshAnimation* held = animation;
    animation = nullptr;
    GiveBack(held);
}

void AnimationChannel::SetAnimation(SkinMeshAnimation* clip, float newSpeed, float newStart, float newEnd)
{
    AddReference(clip);
    GiveBack(animation);
    animation = clip;
    if (clip != nullptr)
    {
        looping = true;
        speed = newSpeed;
        start = newStart;
        end = std::min(clip->GetLength(), newEnd);
        current = newStart;
        previous = newStart;
        const AnimationKeyPosition position = clip->FindKey(newStart, true);
        key = position.key;
        fraction = position.fraction;
    }
    endReached = false;
    wrapped = false;
}

int32_t AnimationChannel::Advance(float seconds)
{
    if (animation == nullptr)
    {
        return 0;
    }
    previous = current;
    current += speed * seconds;
    if (current >= end)
    {
        endReached = true;
        if (!looping)
        {
            current = end;
        }
        else
        {
            wrapped = true;
            const float range = end - start;
            // One step for any overshoot: subtracting a range at a time would
            // never finish for a range too small to change a large time.
            current = range > 0.0f ? start + std::fmod(current - start, range) : start;
            if (current >= end)
            {
                current = start;
            }
        }
    }
    const AnimationKeyPosition position = animation->FindKey(current, looping);
    key = position.key;
    fraction = position.fraction;
    return key;
}

} // namespace velmar
