// Particle: motion, the timelines and the quad. See Particle.h.
#include "World/Particle.h"

#include "Foundation/MathUtil.h"
#include "Graphics/Render3DManager.h"
#include "Script/ZelScriptProcessorContainer.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/ParticleAnimation.h"
#include "World/ParticleCommand.h"
#include "World/ParticleSystem.h"

#include <utility>

namespace velmar
{

namespace
{

// Below this length a velocity has no direction to keep (Speed).
constexpr float MinimumSpeed = 0.0001f;
// Below this squared length a velocity has no direction to turn (VelocityRotate).
constexpr float MinimumTurnedSpeedSquared = 0.00001f;

float Draw(const ParticleCommand& command, int value)
{
    // Draws a fresh number from the range numbered value, so a command with several values calls
    // this once for each and the values vary independently.
    return RandomFloat(command.minimum[value], command.maximum[value]);
}

bool IsPauseAt(const ParticleAnimation::Timeline& timeline, int32_t pc)
{
    // The sign is tested before the cast, because a negative position would turn into a huge
    // unsigned index.
    return pc >= 0 && static_cast<size_t>(pc) < timeline.size() &&
           timeline[static_cast<size_t>(pc)].kind == ParticleCommandKind::Pause;
}

// The timelines a particle runs: its states were made one per timeline, and
// the shorter list bounds the loop all the same.
size_t RunCount(const std::vector<ParticleAnimation::Timeline>& timelines,
                const std::vector<ParticleTimelineState>& states)
{
    return timelines.size() < states.size() ? timelines.size() : states.size();
}

} // namespace

// The timeline states begin at command 0 with time 0, which marks that command as not started, so
// the first run of the timelines starts it. The spawn position is stored twice: position moves,
// while origin stays for ResetTranslation.
Particle::Particle(Billboard* particleBillboard, ParticleAnimation* particleAnimation, float particleLifetime,
                   const Vector3& particlePosition, const Vector3& particleVelocity, float particleAngularSpeed,
                   float particleGravity, float particleDamping, float particleScale, float particleRed,
                   float particleGreen, float particleBlue, float particleAlpha)
    : billboard(particleBillboard), position(particlePosition), scale(particleScale), red(particleRed),
      green(particleGreen), blue(particleBlue), alpha(particleAlpha), animation(particleAnimation),
      lifetime(particleLifetime), origin(particlePosition), velocity(particleVelocity),
      angularSpeed(particleAngularSpeed), gravity(particleGravity), damping(particleDamping),
      timelineStates(particleAnimation != nullptr ? particleAnimation->GetTimelineCount() : 0)
{
}

inline bool Particle::Interpolate(const ParticleCommand& command, const ParticleTimelineState& state, float t)
{
    // Linear blend between the values that Start stored. With start 2, target 6 and t 0.25 it
    // gives 2 + 0.25 * 4 = 3; with t 1 it gives the target.
    const auto at = [&state, t](int i) { return state.start[i] + t * (state.target[i] - state.start[i]); };
    switch (command.kind)
    {
    case ParticleCommandKind::Scale:
        scale = at(0);
        break;
    case ParticleCommandKind::Rotation:
    case ParticleCommandKind::Rotate:
        // Update has already added the angular speed's turn for this frame; storing an absolute
        // angle replaces that turn while the command runs.
        rotation = at(0);
        break;
    case ParticleCommandKind::Colour:
        red = at(0);
        green = at(1);
        blue = at(2);
        alpha = at(3);
        break;
    case ParticleCommandKind::ColourRGB:
        red = at(0);
        green = at(1);
        blue = at(2);
        break;
    case ParticleCommandKind::Alpha:
        alpha = at(0);
        break;
    case ParticleCommandKind::Transparency:
        fade = at(0);
        break;
    case ParticleCommandKind::AngularSpeed:
        angularSpeed = at(0);
        break;
    case ParticleCommandKind::Speed:
    {
        // The direction is taken from the current velocity and only the length is replaced, so
        // gravity can still bend the path while this command sets the speed.
        const float speed = at(0);
        if (velocity.Normalise() > MinimumSpeed)
        {
            velocity *= speed;
        }
        else
        {
            velocity = Vector3(speed, speed, speed);
        }
        break;
    }
    default:
        // Tells both callers that the kind has no blended values: ContinueInterpolation then
        // leaves the timeline to Walk, and Walk checks for VelocityRotate.
        return false;
    }
    return true;
}

inline bool Particle::ContinueInterpolation(const std::vector<ParticleCommand>& commands, ParticleTimelineState& state,
                                            float advance)
{
    // The command's address against the end rather than its index against
    // the size: no division by the command's size on every frame.
    const ParticleCommand* const running = commands.data() + state.pc;
    // A time of 0 means the command has yet to be started, and a position past the last command
    // means the timeline has finished. Walk handles both.
    if (state.time == 0.0f || running >= commands.data() + commands.size())
    {
        return false;
    }
    // A time that does not move (no frame time, or too little to change it)
    // goes this way too: the walk would end on the same command with the
    // same values.
    const float time = state.time + advance;
    // The length test comes first, so nothing is stored for a command that ends in this frame, and
    // the division sees a duration above 0. Because a refusal leaves the state untouched, Walk can
    // repeat the frame from the same time.
    if (!(time < state.duration) || !Interpolate(*running, state, time / state.duration))
    {
        return false;
    }
    state.time = time;
    return true;
}

inline bool Particle::RunTimelines(ParticleSystem& system, float dt)
{
    // No frame time moves a timeline backwards.
    const float advance = dt > 0.0f ? dt : 0.0f;
    const std::vector<ParticleAnimation::Timeline>& timelines = animation->GetTimelines();
    const size_t count = RunCount(timelines, timelineStates);
    // The loop holds no call, so that it keeps its values in registers; the
    // first timeline that needs its walk hands the rest over.
    const ParticleAnimation::Timeline* const commands = timelines.data();
    ParticleTimelineState* const states = timelineStates.data();
    for (size_t index = 0; index < count; ++index)
    {
        if (!ContinueInterpolation(commands[index], states[index], advance))
        {
            // The timelines before index have had their frame already. WalkFrom resumes at the
            // refused one, so none of them advances twice.
            return WalkFrom(system, index, dt, advance);
        }
    }
    return true;
}

bool Particle::WalkFrom(ParticleSystem& system, size_t index, float dt, float advance)
{
    const std::vector<ParticleAnimation::Timeline>& timelines = animation->GetTimelines();
    const size_t count = RunCount(timelines, timelineStates);
    if (!Walk(system, timelines[index], timelineStates[index], dt, advance))
    {
        // One timeline reaching End kills the whole particle, so the timelines after it do not
        // run.
        return false;
    }
    for (++index; index < count; ++index)
    {
        if (!ContinueInterpolation(timelines[index], timelineStates[index], advance) &&
            !Walk(system, timelines[index], timelineStates[index], dt, advance))
        {
            return false;
        }
    }
    return true;
}

bool Particle::Update(ParticleSystem& system, float dt)
{
    // The countdown applies only to a lifetime that starts the frame above 0. Reaching exactly 0
    // counts as death here, so a limited particle cannot slip into the range that means no limit.
    // With 0.05 left and a frame of 0.1 it dies before it moves.
    if (lifetime > 0.0f)
    {
        lifetime -= dt;
        if (lifetime <= 0.0f)
        {
            return false;
        }
    }
    // Velocity changes before position, so this frame's gravity and damping already affect the
    // move. Damping is not scaled by dt: a factor of 0.9 removes a tenth of the speed per call,
    // whatever the frame time.
    velocity.y -= gravity * dt;
    velocity *= damping;
    angularSpeed *= damping;
    position += velocity * dt;
    rotation += angularSpeed * dt;
    return RunTimelines(system, dt);
}

bool Particle::Step(ParticleSystem& system, float dt)
{
    // Leaves lifetime, velocity and position to the commands: the countdown and the motion belong
    // to Update alone.
    return RunTimelines(system, dt);
}

bool Particle::Walk(ParticleSystem& system, const std::vector<ParticleCommand>& commands, ParticleTimelineState& state,
                    float dt, float advance)
{
    // Seconds that commands have used in this walk. As long as it stays 0, the walk may chain on
    // to the next command.
    float consumed = 0.0f;
    // A timeline that has run out of commands skips the loop and reports true, so the particle
    // lives on until its lifetime ends or another timeline reaches End.
    while (state.pc >= 0 && static_cast<size_t>(state.pc) < commands.size())
    {
        const ParticleCommand& command = commands[static_cast<size_t>(state.pc)];
        if (state.time == 0.0f)
        {
            // The duration is drawn before Start draws the command's values, which fixes the order
            // in which numbers leave the shared generator.
            state.duration = RandomFloat(command.durationMin, command.durationMax);
            if (!Start(system, command, state, dt))
            {
                return false;
            }
        }
        // Only another timeline's Unpause moves a paused one on.
        if (command.kind == ParticleCommandKind::Pause)
        {
            break;
        }

        const int32_t startPc = state.pc;
        const float previous = state.time;
        state.time += advance;
        float t;
        if (state.time >= state.duration)
        {
            t = 1.0f;
            // Time is cut to the duration, so the excess is dropped. At 0.45 of 0.5 seconds, a
            // frame of 0.1 gives t 1 and adds about 0.05 to consumed, which ends the walk.
            state.time = state.duration;
        }
        else
        {
            // Reached only when time is below the duration; a duration of 0 takes the branch above
            // and is not divided by.
            t = state.time / state.duration;
        }
        consumed += state.time - previous;

        // This runs for commands of zero duration too: with t at 1 they land on their target at
        // once.
        if (!Interpolate(command, state, t) && command.kind == ParticleCommandKind::VelocityRotate)
        {
            RotateVelocity(state, dt);
        }
        if (state.time >= state.duration)
        {
            ++state.pc;
            // Marks the next command as not started, so that the loop, or the next frame, draws
            // its duration and calls Start.
            state.time = 0.0f;
        }
        // A command that took no time hands over to the next one in this
        // frame; one that did, or one that could not end (no frame time),
        // ends the timeline's walk until the next frame.
        if (consumed != 0.0f || state.pc == startPc)
        {
            // For example, a Scale of 0 seconds followed by a Wait of 1 second, with a frame of
            // 0.1: Scale consumes 0 and moves the position on, Wait then consumes 0.1 and the walk
            // stops here.
            break;
        }
    }
    return true;
}

bool Particle::Start(ParticleSystem& system, const ParticleCommand& command, ParticleTimelineState& state, float dt)
{
    // Interpolated kinds store their start and target here and change nothing yet; the others act
    // at once. A duration on an instant kind therefore works as a delay before the next command.
    switch (command.kind)
    {
    case ParticleCommandKind::End:
        return false;
    case ParticleCommandKind::Pause:
    case ParticleCommandKind::Wait:
        break;
    case ParticleCommandKind::Unpause:
        if (command.timeline >= 0 && static_cast<size_t>(command.timeline) < timelineStates.size())
        {
            ParticleTimelineState& target = timelineStates[static_cast<size_t>(command.timeline)];
            // A timeline that is not resting on a Pause is left alone. Since timelines run in
            // index order, one with a higher index than this goes on in the same frame, while a
            // lower one waits for the next.
            if (IsPauseAt(animation->GetTimelines()[static_cast<size_t>(command.timeline)], target.pc))
            {
                ++target.pc;
                target.time = 0.0f;
            }
        }
        break;
    case ParticleCommandKind::Scale:
        state.start[0] = scale;
        state.target[0] = Draw(command, 0);
        break;
    case ParticleCommandKind::Rotation:
        state.start[0] = rotation;
        state.target[0] = Draw(command, 0);
        break;
    case ParticleCommandKind::Rotate:
        state.start[0] = rotation;
        // The drawn value is relative: from an angle of 1, a draw of 0.5 gives the target 1.5.
        // Rotation above takes its draw as the final angle.
        state.target[0] = rotation + Draw(command, 0);
        break;
    case ParticleCommandKind::Colour:
        state.start[0] = red;
        state.start[1] = green;
        state.start[2] = blue;
        state.start[3] = alpha;
        for (int i = 0; i < 4; ++i)
        {
            state.target[i] = Draw(command, i);
        }
        break;
    case ParticleCommandKind::ColourRGB:
        state.start[0] = red;
        state.start[1] = green;
        state.start[2] = blue;
        for (int i = 0; i < 3; ++i)
        {
            state.target[i] = Draw(command, i);
        }
        break;
    case ParticleCommandKind::Alpha:
        state.start[0] = alpha;
        state.target[0] = Draw(command, 0);
        break;
    case ParticleCommandKind::Luminance:
    {
        // One factor for all three channels keeps their proportions; separate draws would shift
        // the hue.
        const float factor = Draw(command, 0);
        red *= factor;
        green *= factor;
        blue *= factor;
        break;
    }
    case ParticleCommandKind::Transparency:
        state.start[0] = fade;
        state.target[0] = Draw(command, 0);
        break;
    case ParticleCommandKind::Billboard:
        if (command.billboard != nullptr)
        {
            // The new reference first: the old and the new may be one billboard.
            command.billboard->SetReferenceCount(command.billboard->GetReferenceCount() + 1);
            if (BillboardContainer* billboards = BillboardContainer::GetInstance())
            {
                billboards->Release(billboard);
            }
            // The particle now carries the reference counted above, in place of the one it gave
            // back.
            billboard = command.billboard;
        }
        break;
    case ParticleCommandKind::Velocity:
    {
        // Value 2 is the speed, value 0 the turn about x and value 1 the turn about y. The turn
        // about x must come first, while the vector still points along z; after the turn about y
        // it would no longer be a plain pitch.
        const float speed = Draw(command, 2);
        Vector3 direction(0.0f, 0.0f, speed);
        direction.RotateX(Draw(command, 0));
        direction.RotateY(Draw(command, 1));
        velocity = direction;
        break;
    }
    case ParticleCommandKind::Damping:
        damping = Draw(command, 0);
        break;
    case ParticleCommandKind::Gravity:
        gravity = Draw(command, 0);
        break;
    case ParticleCommandKind::AngularSpeed:
        state.start[0] = angularSpeed;
        state.target[0] = Draw(command, 0);
        break;
    case ParticleCommandKind::Translation:
        position.x += Draw(command, 0);
        position.y += Draw(command, 1);
        position.z += Draw(command, 2);
        break;
    case ParticleCommandKind::ResetTranslation:
        // Drops the movement from velocity as well as from Translation commands, since both add to
        // position; the velocity itself is kept.
        position = origin;
        break;
    case ParticleCommandKind::Speed:
        state.start[0] = velocity.Length();
        state.target[0] = Draw(command, 0);
        break;
    case ParticleCommandKind::SpeedMultiplier:
        velocity *= Draw(command, 0);
        break;
    case ParticleCommandKind::VelocityRotate:
        // These slots hold turning rates about x and y here, not start values. RotateVelocity
        // multiplies them by dt in each frame that the command runs.
        state.start[0] = Draw(command, 0);
        state.start[1] = Draw(command, 1);
        break;
    case ParticleCommandKind::Spawn:
        // The new particle inherits the current billboard, motion and colour but takes its
        // animation from the command. Rotation and fade are not passed on.
        system.Spawn(billboard, command.animation, 0.0f, position, velocity, angularSpeed, gravity, damping, scale,
                     red, green, blue, alpha);
        break;
    case ParticleCommandKind::Function:
        if (command.function != nullptr)
        {
            // Motion is published before the call, so that it is current when the script function
            // runs.
            system.PublishMotion(position, velocity);
            RunScriptFunction(nullptr, command.function, dt);
        }
        break;
    }
    return true;
}

void Particle::RotateVelocity(const ParticleTimelineState& state, float dt)
{
    // Written as a negated comparison so that a velocity that is not a number also returns here.
    if (!(velocity.LengthSquared() > MinimumTurnedSpeedSquared))
    {
        return;
    }
    // Turned to face +z first, so that the pitch turns about x alone.
    const Vector3 angles = Vector3::DirectionToAngles(Vector3(), velocity);
    velocity.RotateY(-angles.y);
    velocity.RotateX(dt * state.start[0]);
    // Puts the heading back and adds this frame's turn. With a heading of 0.3, a rate of 1 and a
    // dt of 0.1, the velocity is turned by -0.3, pitched, then turned by 0.4.
    velocity.RotateY(angles.y + dt * state.start[1]);
}

void Particle::Render(Render3DManager& batcher) const
{
    // With a fade of 0.5, a blended billboard of alpha 0.8 is drawn at alpha 0.4, while an
    // additive one of red 0.6 is drawn at red 0.3 with its alpha unchanged.
    const Colour colour = billboard->IsBlended() ? Colour(red, green, blue, alpha * fade)
                                                 : Colour(red * fade, green * fade, blue * fade, alpha);
    batcher.AddQuad(billboard->GetMaterial(), billboard->GetU(), billboard->GetV(), billboard->GetWidth(),
                    billboard->GetHeight(), position, rotation, scale, colour);
}

size_t Particle::UpdateAll(ParticleSystem& system, std::vector<Particle>& particles, float dt)
{
    // A script function that a particle runs cannot add to or free this
    // list (the system defers both), so its storage holds for the walk.
    Particle* const list = particles.data();
    const size_t count = particles.size();
    size_t alive = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (list[i].Update(system, dt))
        {
            if (i != alive)
            {
                // Swapping rather than overwriting keeps the dead records whole, with the
                // billboard and animation references that the system must still give back. For A,
                // B, C, D, E with B and D dead, the list ends as A, C, E, D, B and the result is
                // 3.
                std::swap(list[alive], list[i]);
            }
            ++alive;
        }
    }
    return alive;
}

void Particle::RenderAll(const std::vector<Particle>& particles, Render3DManager& batcher)
{
    for (const Particle& particle : particles)
    {
        particle.Render(batcher);
    }
}

} // namespace velmar
