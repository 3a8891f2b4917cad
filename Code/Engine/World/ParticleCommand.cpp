// ParticleCommand: the interpolated-value table. See ParticleCommand.h.
#include "World/ParticleCommand.h"

#include <array>
#include <cstddef>

namespace velmar
{

namespace
{

// By kind, in the order of ParticleCommandKind.
constexpr std::array<int8_t, ParticleCommandKindCount> InterpolatedCounts = {
    0, 0, 0, 0, // End, Pause, Unpause, Wait
    1, 1, 1,    // Scale, Rotation, Rotate
    4, 3, 1,    // Colour, ColourRGB, Alpha
    0, 1, 0,    // Luminance, Transparency, Billboard
    0, 0, 0,    // Velocity, Damping, Gravity
    1, 0, 0,    // AngularSpeed, Translation, ResetTranslation
    1, 0, 0,    // Speed, SpeedMultiplier, VelocityRotate
    0, 0,       // Spawn, Function
};
static_assert(InterpolatedCounts.size() == static_cast<size_t>(ParticleCommandKind::Function) + 1);

} // namespace

int ParticleCommand::InterpolatedCount(ParticleCommandKind kind)
{
    const auto index = static_cast<size_t>(kind);
    return index < InterpolatedCounts.size() ? InterpolatedCounts[index] : 0;
}

} // namespace velmar
