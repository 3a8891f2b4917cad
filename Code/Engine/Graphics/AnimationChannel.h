// AnimationChannel: one clip playing: its time, its range and where that
// time falls between the clip's frames.
//
// A channel is idle (no clip), playing, or finished: not looping, its time
// at the end, end reached set, still showing the end pose. A looping channel
// wraps back by the length of its range each time it passes the end; end
// reached and wrapped stay set once set, until the next SetAnimation. The
// channel holds one counted reference on its clip, given back through
// SkinMeshAnimationContainer; copying a channel (the cross-fade copies the
// current clip's channel into the one being faded out) takes a reference of
// its own.
//
//     channel.SetAnimation(walk, 1.0f, 0.0f, 100000.0f); // the whole clip
//     channel.Advance(dt);                               // then read key and fraction
#pragma once

#include <cstdint>

namespace velmar
{

class SkinMeshAnimation;

class AnimationChannel
{
public:
    AnimationChannel() = default;
    AnimationChannel(const AnimationChannel& other);
    AnimationChannel& operator=(const AnimationChannel& other);
    // Gives the clip back.
    ~AnimationChannel();

    // Takes a reference on clip and gives the old one back. With a clip:
    // looping, the speed, the range from start to the smaller of end and the
    // clip's length, the time at start and its frames. Always clears end
    // reached and wrapped. Null stops the channel.
    void SetAnimation(SkinMeshAnimation* clip, float speed, float start, float end);
    // Moves the time on by speed x seconds and returns the frame at or
    // before it (0 without a clip). Past the end a looping channel wraps by
    // the remainder of its range; a range that is empty or reversed holds
    // the time at its start, since it can never be wrapped into.
    int32_t Advance(float seconds);
    // Gives the clip back (to the container, when it still exists).
    void ReleaseAnimation();

    SkinMeshAnimation* GetAnimation() const { return animation; }
    bool HasAnimation() const { return animation != nullptr; }
    float GetSpeed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    float GetStart() const { return start; }
    float GetEnd() const { return end; }
    float GetCurrent() const { return current; }
    float GetPrevious() const { return previous; }
    int32_t GetKey() const { return key; }
    float GetFraction() const { return fraction; }
    bool IsLooping() const { return looping; }
    void SetLooping(bool value) { looping = value; }
    bool IsEndReached() const { return endReached; }
    bool HasWrapped() const { return wrapped; }

private:
    void CopyFrom(const AnimationChannel& other);

    SkinMeshAnimation* animation = nullptr;
    float speed = 1.0f;
    float start = 0.0f;
    float end = 0.0f;
    float current = 0.0f;
    float previous = 0.0f;
    int32_t key = 0;
    float fraction = 0.0f;
    bool looping = true;
    bool endReached = false;
    bool wrapped = false;
};

} // namespace velmar
