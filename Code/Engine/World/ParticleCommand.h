// ParticleCommand: one step of a particle animation's timeline, as read from
// a particle file.
//
// A command carries up to four values, each a range (minimum, maximum) that
// a value is drawn from when the command starts, and a duration range drawn
// the same way. A single number in the file gives both bounds. Angles are
// already in radians. Values a kind does not use are 0.
//
// The kinds that name something hold it in a field of its own type, set by
// the loader, which fails the file rather than leave one missing: the target
// timeline's index (Unpause), the billboard (Billboard), the animation to
// spawn (Spawn) or the script function (Function). None of them is a
// counted reference: the animation and its targets belong to the world
// that loaded them and are released with it.
//
// The kinds, their values and how many of those values move linearly from
// the particle's current value to the drawn target over the duration
// (InterpolatedCount; the rest act once, when the command starts):
//
//   kind keyword            values                              interpolated
//    0   End                 none: the particle dies             0
//    1   Pause               none: waits for an Unpause          0
//    2   Unpause             target timeline (index)             0
//    3   Wait                duration only                       0
//    4   Scale               scale                               1
//    5   Rotation            rotation                            1
//    6   Rotate              rotation change                     1
//    7   Colour              red, green, blue, alpha             4
//    8   ColourRGB           red, green, blue                    3
//    9   Alpha               alpha                               1
//   10   Luminance           brightness factor                   0
//   11   Transparency        fade factor                         1
//   12   Billboard           the billboard                       0
//   13   Velocity            pitch, yaw, speed                   0
//   14   Damping             damping factor                      0
//   15   Gravity             gravity                             0
//   16   AngularSpeed        radians per second                  1
//   17   Translation         x, y, z offsets                     0
//   18   ResetTranslation    none: back to the origin            0
//   19   Speed               speed                               1
//   20   SpeedMultiplier     speed factor                        0
//   21   VelocityRotate      pitch rate, yaw rate                0
//   22   Spawn               the animation                       0
//   23   Function            the script function                 0
#pragma once

#include <cstdint>

namespace velmar
{

class Billboard;
class ParticleAnimation;
class ZelScriptFunction;

enum class ParticleCommandKind : int32_t
{
    End = 0,
    Pause = 1,
    Unpause = 2,
    Wait = 3,
    Scale = 4,
    Rotation = 5,
    Rotate = 6,
    Colour = 7,
    ColourRGB = 8,
    Alpha = 9,
    Luminance = 10,
    Transparency = 11,
    Billboard = 12,
    Velocity = 13,
    Damping = 14,
    Gravity = 15,
    AngularSpeed = 16,
    Translation = 17,
    ResetTranslation = 18,
    Speed = 19,
    SpeedMultiplier = 20,
    VelocityRotate = 21,
    Spawn = 22,
    Function = 23,
};

constexpr int32_t ParticleCommandKindCount = 24;

struct ParticleCommand
{
    static constexpr int MaxValues = 4;

    ParticleCommandKind kind = ParticleCommandKind::End;
    float durationMin = 0.0f;
    float durationMax = 0.0f;
    float minimum[MaxValues] = {};
    float maximum[MaxValues] = {};

    // The target of the kinds that name one; only the field of this
    // command's kind is set.
    int32_t timeline = 0;
    Billboard* billboard = nullptr;
    ParticleAnimation* animation = nullptr;
    ZelScriptFunction* function = nullptr;

    // How many of the kind's values are interpolated over its duration.
    static constexpr int InterpolatedCount(ParticleCommandKind kind);
};

// By kind, in the order of ParticleCommandKind; inline, since every live
// particle asks it for every running timeline each frame.
inline constexpr int8_t ParticleInterpolatedCounts[ParticleCommandKindCount] = {
    0, 0, 0, 0, // End, Pause, Unpause, Wait
    1, 1, 1,    // Scale, Rotation, Rotate
    4, 3, 1,    // Colour, ColourRGB, Alpha
    0, 1, 0,    // Luminance, Transparency, Billboard
    0, 0, 0,    // Velocity, Damping, Gravity
    1, 0, 0,    // AngularSpeed, Translation, ResetTranslation
    1, 0, 0,    // Speed, SpeedMultiplier, VelocityRotate
    0, 0,       // Spawn, Function
};

constexpr int ParticleCommand::InterpolatedCount(ParticleCommandKind kind)
{
    const auto index = static_cast<uint32_t>(kind);
    return index < static_cast<uint32_t>(ParticleCommandKindCount) ? ParticleInterpolatedCounts[index] : 0;
}

} // namespace velmar
