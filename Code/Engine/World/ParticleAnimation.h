// ParticleAnimation: the program that every particle made with it runs, one
// or more timelines of commands (ParticleCommand), all running side by side.
//
// Animations are resources of the ParticleAnimationContainer (handle kind
// 15), read from the ParticleAnimation blocks of particle files; the
// particles that run one hold counted references, so an animation outlives
// its group's release while particles still use it. A timeline has a name
// in the file (for Unpause) and afterwards only its index.
//
// The block, keywords in any letter case, "//" comments anywhere:
//     ParticleAnimation "Smoke"
//     {
//         Timeline "Main"
//         {
//             Colour 1 1 1 0            // instant: four values
//             Alpha 0 1 0.5             // min max t: fades in over 0.5 s
//             Scale 1 3 2 4             // min max tmin tmax
//             Unpause "Drift"           // a timeline before or after this one
//             End
//         }
//         Timeline "Drift"
//         {
//             Pause
//             Velocity -10 10 0 360 20 40   // pitch, yaw, speed as pairs
//         }
//     }
// The number forms each command accepts are listed in ParticleAnimation.cpp.
// Billboard, Spawn and Function name a billboard, an animation already in
// the container (this one or one read before) and an existing script
// function; a name that is missing fails the file.
#pragma once

#include "Foundation/Resource.h"
#include "World/ParticleCommand.h"

#include <cstddef>
#include <vector>

namespace velmar
{

class ScriptNode;

class ParticleAnimation : public Resource
{
public:
    using Timeline = std::vector<ParticleCommand>;

    ParticleAnimation();
    ~ParticleAnimation() override;

    // Fills the timelines from the block of the ParticleAnimation line; false
    // after a logged error at the first bad line.
    bool Load(const ScriptNode& node);

    // The number tokens after a command's keyword, up to the end of the line
    // or a comment: 0 when the keyword stands alone, -1 when anything but a
    // number follows.
    static int CountNumbers(const ScriptNode& node);

    const std::vector<Timeline>& GetTimelines() const { return timelines; }
    size_t GetTimelineCount() const { return timelines.size(); }

private:
    std::vector<Timeline> timelines;
};

} // namespace velmar
