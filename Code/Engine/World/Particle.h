// Particle: one live particle of a ParticleSystem, held by value in the
// system's lists, and the state of each of its animation's timelines.
//
// A particle moves under its velocity, gravity (along -y) and damping (a
// factor applied once per frame) and runs every timeline of its animation
// side by side (see ParticleCommand.h for the commands). It holds one
// counted reference on its billboard and one on its animation, which the
// system takes when it spawns the particle and gives back when it removes
// it; the record itself only carries them, so copies and moves are plain.
//
// Timelines run in index order each frame. A command starts when its
// timeline reaches it: its duration and values are drawn then, from the
// shared random generator. Commands without a duration chain within one
// frame; a timed command takes at least one frame, and at most one timed
// command per timeline ends in a frame (the rest of the frame time is not
// carried into the next command). A timeline whose position does not move
// in a frame (a timed command under a frame time of 0) ends its walk for
// that frame.
#pragma once

#include "Foundation/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmar
{

class Billboard;
class ParticleAnimation;
class ParticleSystem;
class Render3DManager;
struct ParticleCommand;

struct ParticleTimelineState
{
    // The current command of the timeline.
    int32_t pc = 0;
    // Seconds spent in the current command; 0 when it has not started.
    float time = 0.0f;
    float duration = 0.0f;
    float start[4] = {};
    float target[4] = {};
};

class alignas(64) Particle
{
public:
    Particle(Billboard* billboard, ParticleAnimation* animation, float lifetime, const Vector3& position,
             const Vector3& velocity, float angularSpeed, float gravity, float damping, float scale, float red,
             float green, float blue, float alpha);

    // Moves the particle by dt, then runs its timelines (Step); false once
    // it is dead. Spawn commands and script functions act on system.
    bool Update(ParticleSystem& system, float dt);
    // Runs the timelines by dt; false when one reached End.
    bool Step(ParticleSystem& system, float dt);
    // Queues the particle's quad: for an additive billboard the fade darkens
    // the colour, for any other it lowers the alpha.
    void Render(Render3DManager& batcher) const;

    // The frame's work over a whole list, here beside the per-particle code
    // so that it inlines into the loops. UpdateAll runs Update once for each
    // particle and moves the living to the front in their order, the dead
    // behind them; it returns how many live. RenderAll queues the quads in
    // list order.
    static size_t UpdateAll(ParticleSystem& system, std::vector<Particle>& particles, float dt);
    static void RenderAll(const std::vector<Particle>& particles, Render3DManager& batcher);

    // What the drawing reads comes first, and the record starts on a cache
    // line (the class's alignment), so these fields share one line: the
    // draw pass, which runs apart from the update, reads one line per
    // particle instead of two.
    Billboard* billboard;
    Vector3 position;
    // Radians, about the view axis.
    float rotation = 0.0f;
    float scale;
    float red;
    float green;
    float blue;
    float alpha;
    // Extra transparency, 1 at first.
    float fade = 1.0f;

    ParticleAnimation* animation;
    // Seconds left; 0 or less is no limit.
    float lifetime;
    // Where the particle was spawned (ResetTranslation returns there).
    Vector3 origin;
    Vector3 velocity;
    float angularSpeed;
    float gravity;
    float damping;
    std::vector<ParticleTimelineState> timelineStates;

private:
    // Step's work, kept inline for the frame's update.
    bool RunTimelines(ParticleSystem& system, float dt);
    // The timeline's frame when its command is an interpolation that goes on
    // past this frame, which is the frame of nearly every timeline; false,
    // with nothing changed, for any other.
    bool ContinueInterpolation(const std::vector<ParticleCommand>& commands, ParticleTimelineState& state,
                               float advance);
    // The timelines from index on, the one at index by its walk.
    bool WalkFrom(ParticleSystem& system, size_t index, float dt, float advance);
    // The timeline's walk from its current command, which starts commands,
    // chains the instant ones and ends the timed ones; false at End.
    bool Walk(ParticleSystem& system, const std::vector<ParticleCommand>& commands, ParticleTimelineState& state,
              float dt, float advance);
    // What a command does when it starts; false for End.
    bool Start(ParticleSystem& system, const ParticleCommand& command, ParticleTimelineState& state,
               float dt);
    // The interpolated values of the command at t (0 to 1) stored back;
    // false, with nothing stored, for a kind that interpolates nothing.
    bool Interpolate(const ParticleCommand& command, const ParticleTimelineState& state, float t);
    void RotateVelocity(const ParticleTimelineState& state, float dt);
};

} // namespace velmar
