// PlayerStates: what each of the Player's ten states does with the input
// byte (see PlayerStates.h).
#include "World/PlayerStates.h"

#include "Foundation/MathUtil.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/AnimationChannel.h"
#include "Script/ZelScriptSystem.h"
#include "World/FSM.h"
#include "World/Interaction.h"
#include "World/NodeKinds.h"
#include "World/Player.h"

#include <algorithm>

namespace velmar
{
namespace
{

// A Step state's speed on a player without a definition.
constexpr float UndefinedStepSpeed = 100.0f;
// The gravity of a player in the middle of a step: it hangs, but still counts
// as falling for the collision response.
constexpr float StepGravity = 0.0001f;
// The climb's rise each frame; from Run it rises faster.
constexpr float StepPushFromRun = 10.0f;
// Also used after a run when the world's gravity or the frame time is zero.
constexpr float StepPush = 5.0f;

// A failed interaction counts as a script error.
void SetScriptError()
{
    if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
    {
        scripts->SetError(true);
    }
}

// A missing container or variable counts as being in the state, so an interaction can end normally
// where no script has defined the variable. Only a variable that exists and holds zero gives
// false.
bool InInteractionState()
{
    VariableContainer* globals = VariableContainer::GetInstance();
    const Variable* variable = globals != nullptr ? globals->Get("playerInInteractionState") : nullptr;
    return variable == nullptr || variable->GetNumber() != 0;
}

// Turns a vector given in the player's own axes, z ahead and x to the side, into world axes. The
// height is unchanged, as the rotation is about y.
Vector3 RotatedByHeading(const Vector3& v, float heading)
{
    Vector3 turned = v;
    turned.RotateY(heading);
    return turned;
}

} // namespace

PlayerState::PlayerState(const char* stateName, Player* holder) : FSMState(stateName, holder), player(holder) {}

// Derived states call this before their own work, so the state variables are published on entering
// any of them.
void PlayerState::Enter(FSMState* previous)
{
    FSMState::Enter(previous);
    player->PublishStateVariables();
}

void PlayerState::Exit(FSMState* /*next*/) {}

// Speeds up toward the full turn rate by at most the acceleration for this frame, and slows down
// only when neither key is held. With both held the two approaches run one after the other, left
// first, toward opposite rates.
void PlayerState::TurnByKeys(float dt)
{
    const bool left = player->HasInput(Player::InputTurnLeft);
    const bool right = player->HasInput(Player::InputTurnRight);
    const float step = player->angularAccelerationRate * dt;
    if (left)
    {
        player->ApproachTurnRate(-player->turnSpeed, step, 0.0f);
    }
    if (right)
    {
        player->ApproachTurnRate(player->turnSpeed, step, 0.0f);
    }
    if (!left && !right)
    {
        player->StopTurning(dt);
    }
}

bool PlayerState::IsGrounded() const
{
    return player->HasRenderFlag(RenderableEntity::RenderFlagGrounded);
}

// Idle

PlayerIdleState::PlayerIdleState(Player* holder) : PlayerState(InteractionEntity::IdleStateName, holder) {}

void PlayerIdleState::Enter(FSMState* previous)
{
    PlayerState::Enter(previous);
    player->SetAnimation(player->GetAnimation(Actor::IdleAnimation), 1.0f);
}

// The tests run in order of precedence: an open inventory, then forward, back and the sidesteps.
// Forward held together with back therefore walks or runs.
void PlayerIdleState::Update(float dt)
{
    FSMState::Update(dt);
    const float h = player->GetHeadingAngle();
    const float slow = player->decelerationRate * dt;
    // The target speed is zero and both rate limits are the deceleration, so a player arriving
    // from a run slides to a stop instead of halting at once.
    player->Steer(0.0f, h, slow, slow);
    if (player->IsInventoryOpen())
    {
        player->StopTurning(dt);
        return;
    }
    if (player->HasInput(Player::InputForward))
    {
        player->ChangeState(player->FindState(player->HasInput(Player::InputRun) ? Player::RunStateName
                                                                                  : Player::WalkStateName));
        return;
    }
    if (player->HasInput(Player::InputBack))
    {
        player->ChangeState(player->FindState(Player::BackstepStateName));
        return;
    }
    // A sidestep starts and the turn keys still act in this frame.
    if (player->HasInput(Player::InputSidestepLeft))
    {
        player->sidestepRight = false;
        player->ChangeState(player->FindState(Player::SidestepStateName));
    }
    // Not an else: with both sidestep keys held this one comes last, so the sidestep starts to the
    // right.
    if (player->HasInput(Player::InputSidestepRight))
    {
        player->sidestepRight = true;
        player->ChangeState(player->FindState(Player::SidestepStateName));
    }
    TurnByKeys(dt);
}

// Walk and Run

namespace
{

// Keeps a clip that plays already (only its rate changes), so that going
// between Walk and Run or out of a step does not restart the stride.
void PlayMovement(Player& player, Actor::AnimationSlot slot, float rate)
{
    SkinMeshAnimation* clip = player.GetAnimation(slot);
    // The null test matters when nothing is playing: two null pointers would match, and only the
    // speed would be set.
    if (clip != nullptr && player.GetCurrentAnimation() == clip)
    {
        player.SetAnimationSpeed(rate);
        return;
    }
    player.SetAnimation(clip, rate);
}

} // namespace

PlayerWalkState::PlayerWalkState(Player* holder) : PlayerState(Player::WalkStateName, holder) {}

void PlayerWalkState::Enter(FSMState* previous)
{
    PlayerState::Enter(previous);
    PlayMovement(*player, Actor::WalkAnimation, player->walkAnimationRate);
}

// Speed and turning are driven only on the ground, so in the air the player keeps its course. The
// change to another state is not tied to the ground.
void PlayerWalkState::Update(float dt)
{
    FSMState::Update(dt);
    if (IsGrounded())
    {
        player->Steer(player->walkSpeed, player->GetHeadingAngle(), player->accelerationRate * dt,
                      player->decelerationRate * dt);
    }
    // The keys are not read until MinimumMoveTime has passed, so even a short tap on forward gives
    // a walk of that length and the state cannot flicker between frames.
    if (GetTimeInState() > Actor::MinimumMoveTime)
    {
        if (!player->HasInput(Player::InputForward))
        {
            player->ChangeState(player->GetIdleState());
            return;
        }
        if (player->HasInput(Player::InputRun))
        {
            player->ChangeState(player->FindState(Player::RunStateName));
            return;
        }
    }
    if (IsGrounded())
    {
        TurnByKeys(dt);
    }
}

PlayerRunState::PlayerRunState(Player* holder) : PlayerState(Player::RunStateName, holder) {}

void PlayerRunState::Enter(FSMState* previous)
{
    PlayerState::Enter(previous);
    PlayMovement(*player, Actor::RunAnimation, player->runAnimationRate);
}

// The mirror image of Walk: letting go of forward leads to Idle, letting go of run alone leads
// back to Walk. Forward is tested first, so releasing both goes straight to Idle.
void PlayerRunState::Update(float dt)
{
    FSMState::Update(dt);
    if (IsGrounded())
    {
        // The run's target speed is the run speed times its animation rate
        // (250 with the defaults): content is tuned to it.
        player->Steer(player->runSpeed * player->runAnimationRate, player->GetHeadingAngle(),
                      player->accelerationRate * dt, player->decelerationRate * dt);
    }
    if (GetTimeInState() > Actor::MinimumMoveTime)
    {
        if (!player->HasInput(Player::InputForward))
        {
            player->ChangeState(player->GetIdleState());
            return;
        }
        if (!player->HasInput(Player::InputRun))
        {
            player->ChangeState(player->FindState(Player::WalkStateName));
            return;
        }
    }
    if (IsGrounded())
    {
        TurnByKeys(dt);
    }
}

// Sidestep

PlayerSidestepState::PlayerSidestepState(Player* holder) : PlayerState(Player::SidestepStateName, holder) {}

void PlayerSidestepState::Enter(FSMState* previous)
{
    PlayerState::Enter(previous);
    player->SetAnimation(player->GetAnimation(Actor::WalkAnimation), player->sidestepAnimationRate);
}

// Moves at a right angle to the heading and keeps facing ahead. The turn keys are not read here;
// any turn still under way is slowed to a stop.
void PlayerSidestepState::Update(float dt)
{
    FSMState::Update(dt);
    const float h = player->GetHeadingAngle();
    // As the run, the sidestep is scaled by the run animation rate (75 with
    // the defaults).
    const float speed = player->sidestepSpeed * player->runAnimationRate;
    if (IsGrounded())
    {
        // At heading 0 the player moves along Pi / 2 for the right side and -Pi / 2 for the left,
        // while the heading itself stays 0.
        player->Steer(speed, player->sidestepRight ? h + HalfPi : h - HalfPi, player->accelerationRate * dt,
                      player->decelerationRate * dt);
    }
    player->StopTurning(dt);
    if (GetTimeInState() <= Actor::MinimumMoveTime)
    {
        return;
    }
    const bool left = player->HasInput(Player::InputSidestepLeft);
    const bool right = player->HasInput(Player::InputSidestepRight);
    if (!left && !right)
    {
        player->ChangeState(player->GetIdleState());
    }
    // Changes side without passing through Idle. With both keys held, each test picks the side not
    // in use, so the player swings from side to side once per MinimumMoveTime.
    if (left && player->sidestepRight)
    {
        // Restarts the minimum time, so the new side is kept as long as a fresh sidestep would be.
        ResetTimeInState();
        player->sidestepRight = false;
        // The velocity is set outright rather than steered, so the player goes to full speed the
        // other way at once instead of braking first.
        player->velocity = RotatedByHeading(Vector3(-speed, 0.0f, 0.0f), h);
    }
    else if (right && !player->sidestepRight)
    {
        ResetTimeInState();
        player->sidestepRight = true;
        player->velocity = RotatedByHeading(Vector3(speed, 0.0f, 0.0f), h);
    }
}

// Backstep

PlayerBackstepState::PlayerBackstepState(Player* holder) : PlayerState(Player::BackstepStateName, holder) {}

void PlayerBackstepState::Enter(FSMState* previous)
{
    PlayerState::Enter(previous);
    player->SetAnimation(player->GetAnimation(Actor::BackstepAnimation), player->backstepAnimationRate);
}

// Steers half a turn away from the heading, so the player moves back while still facing ahead.
// Unlike in Walk and Run, the turn keys work in the air too.
void PlayerBackstepState::Update(float dt)
{
    FSMState::Update(dt);
    if (IsGrounded())
    {
        player->Steer(player->backstepSpeed, player->GetHeadingAngle() + Pi, player->accelerationRate * dt,
                      player->decelerationRate * dt);
    }
    if (GetTimeInState() > Actor::MinimumMoveTime && !player->HasInput(Player::InputBack))
    {
        player->ChangeState(player->GetIdleState());
        return;
    }
    TurnByKeys(dt);
}

// Step

PlayerStepState::PlayerStepState(Player* holder) : PlayerState(Player::StepStateName, holder) {}

void PlayerStepState::Enter(FSMState* previous)
{
    PlayerState::Enter(previous);
    // Entering again from itself must keep what the climb already knows: where it came from and
    // the speed it has gained.
    if (previous == this)
    {
        return;
    }
    player->velocity = Vector3();
    player->angularVelocity = Vector3();
    // The origin decides the rise per frame, the speed onto the ledge and the state that follows.
    // The null test keeps a missing previous state from matching a state that FindState did not
    // find.
    fromWalk = previous != nullptr && previous == player->FindState(Player::WalkStateName);
    fromRun = previous != nullptr && previous == player->FindState(Player::RunStateName);
    player->gravity = StepGravity;
    // After a walk or run the clip goes on playing, so the stride carries through the step; from
    // any other state the walk clip has to be started.
    if (!fromWalk && !fromRun)
    {
        player->SetAnimation(player->GetAnimation(Actor::WalkAnimation), 1.0f);
    }
}

void PlayerStepState::Exit(FSMState* /*next*/)
{
    // Gravity is taken from the world again, not from a saved value, so every way out of the step
    // brings back normal falling.
    player->gravity = CurrentWorldGravity();
}

// Lifts the player a little faster each frame until it is above targetHeight, then sends it
// forward. targetHeight has to be set before the first update, as nothing here works it out.
void PlayerStepState::Update(float dt)
{
    FSMState::Update(dt);
    if (targetHeight < player->GetTranslation().y)
    {
        // Onto the ledge at a quarter pace: of the walk speed after a run,
        // of the run speed after a walk.
        float speed = UndefinedStepSpeed;
        if (player->HasDefinition())
        {
            speed = (fromRun ? player->walkSpeed : player->runSpeed) * 0.25f;
        }
        // Replaces the whole velocity, so the upward speed of the climb is dropped and the player
        // leaves the step moving level.
        player->velocity = RotatedByHeading(Vector3(0.0f, 0.0f, speed), player->GetHeadingAngle());
        player->ChangeState(player->FindState(fromRun ? Player::RunStateName : Player::WalkStateName));
        return;
    }
    // Ends a climb that does not get above the ledge in time, for example under a low ceiling or
    // without gravity.
    if (GetTimeInState() > GiveUpTime)
    {
        player->ChangeState(player->GetIdleState());
    }
    // The rise is a fixed amount a frame, as content was tuned with it.
    const float worldGravity = CurrentWorldGravity();
    const bool faster = fromRun && worldGravity != 0.0f && dt != 0.0f;
    // The gain adds up but is capped at half the world's gravity. With a gravity of 60 the cap is
    // 30: starting from rest it is reached in six frames after a walk (5, 10, 15 and so on) and in
    // three after a run. With no gravity the cap is 0 and the player does not rise.
    player->velocity.y = std::min(player->velocity.y + (faster ? StepPushFromRun : StepPush), worldGravity * 0.5f);
}

// Interaction

PlayerInteractionState::PlayerInteractionState(Player* holder)
    : PlayerState(InteractionEntity::InteractionStateName, holder)
{
}

// Links both sides, hides the buttons, stops the player and starts the partner's interaction. The
// partner has to be set on the player beforehand.
void PlayerInteractionState::Enter(FSMState* previous)
{
    PlayerState::Enter(previous);
    collectRequest = false;
    placeRequest = false;
    Entity* partner = player->GetInteractionEntity();
    InteractionEntity* holder =
        partner != nullptr && partner->IsKind(EntityKind::Interaction) ? static_cast<InteractionEntity*>(partner)
                                                                       : nullptr;
    if (holder != nullptr)
    {
        // The partner points back at the player for as long as the state lasts; Exit clears it.
        holder->SetInteractionEntity(player);
    }
    // A partner of another kind sets null here, which clears any earlier interaction and makes the
    // first update end the state.
    player->SetInteraction(holder != nullptr ? holder->GetInteraction() : nullptr);
    player->GetHUD().SetOpen(false);
    player->SetAnimation(player->GetAnimation(Actor::IdleAnimation), 1.0f);
    player->velocity = Vector3();
    player->angularVelocity = Vector3();
    if (Interaction* interaction = player->GetInteraction())
    {
        // A failed start only raises the script error. The state is left by the next update, if
        // the interaction is not running then.
        if (!interaction->Start(partner, player, ""))
        {
            SetScriptError();
        }
    }
}

void PlayerInteractionState::Update(float dt)
{
    FSMState::Update(dt);
    Interaction* interaction = player->GetInteraction();
    if (interaction != nullptr && interaction->IsRunning())
    {
        if (!interaction->Update(dt))
        {
            // The state is kept after a failed update, so an interaction that still reports
            // running is updated again next frame.
            SetScriptError();
            return;
        }
        // A zero in the variable skips the end test for this frame. The check is made only for an
        // interaction that was running, so one that has just stopped is still ended on the next
        // update.
        if (!InInteractionState())
        {
            return;
        }
    }
    // Read again because the update above may have changed the player's interaction.
    interaction = player->GetInteraction();
    if (interaction == nullptr || !interaction->IsRunning())
    {
        player->EndInteraction();
    }
}

// Also covers leaving early, when the interaction is still running and has to be stopped. That
// comes before the player's pointer is cleared, since the pointer is how it is reached.
void PlayerInteractionState::Exit(FSMState* /*next*/)
{
    Interaction* interaction = player->GetInteraction();
    if (interaction != nullptr && interaction->IsRunning())
    {
        interaction->Stop(true);
    }
    Entity* partner = player->GetInteractionEntity();
    if (partner != nullptr && partner->IsKind(EntityKind::Interaction))
    {
        static_cast<InteractionEntity*>(partner)->SetInteractionEntity(nullptr);
    }
    player->SetInteraction(nullptr);
}

// Collect and Place

PlayerHeldEntityState::PlayerHeldEntityState(const char* stateName, Player* holder) : PlayerState(stateName, holder) {}

PlayerHeldEntityState::~PlayerHeldEntityState()
{
    SetEntity(nullptr);
}

// Null lets go of the held entity; the destructor and the end of Place use it that way.
void PlayerHeldEntityState::SetEntity(Entity* value)
{
    HoldReference(entity, value);
}

// Shared start of Collect and Place: plays the clip of the given slot once entered and stops all
// movement, so the player stands still while it handles the entity.
void PlayerHeldEntityState::EnterWithAnimation(FSMState* previous, int animationSlot)
{
    PlayerState::Enter(previous);
    player->SetAnimation(player->GetAnimation(static_cast<Actor::AnimationSlot>(animationSlot)), 1.0f);
    player->velocity = Vector3();
    player->angularVelocity = Vector3();
}

void PlayerHeldEntityState::UpdateUntilPlayed(float dt)
{
    FSMState::Update(dt);
    // No clip to play (no skinned model, or no such animation) ends the
    // state at once rather than waiting for a wrap that never comes.
    const AnimationChannel* channel = player->GetAnimationChannel();
    // The null test comes first, as the other two read the channel. A wrap means the clip has
    // played through once.
    if (channel == nullptr || !channel->HasAnimation() || channel->HasWrapped())
    {
        player->ChangeState(player->GetIdleState());
    }
}

PlayerCollectState::PlayerCollectState(Player* holder) : PlayerHeldEntityState(Player::CollectStateName, holder) {}

void PlayerCollectState::Enter(FSMState* previous)
{
    EnterWithAnimation(previous, Actor::PickupAnimation);
}

void PlayerCollectState::Update(float dt)
{
    UpdateUntilPlayed(dt);
}

// The entity goes into the inventory on leaving, not when the clip ends, so any change of state
// during the pickup collects it too.
void PlayerCollectState::Exit(FSMState* /*next*/)
{
    // Hidden as collected only once the inventory took it: an entity the
    // inventory refuses (no definition, a missing thumbnail) stays where it
    // is, visible, rather than vanishing from both the world and the
    // inventory.
    Entity* collected = GetEntity();
    // The order matters: AddEntity runs for an entity of any kind, and the kind test only decides
    // whether it can be marked as collected.
    if (collected != nullptr && player->GetInventory().AddEntity(collected) &&
        collected->IsKind(EntityKind::Interaction))
    {
        static_cast<InteractionEntity*>(collected)->SetCollected();
    }
}

PlayerPlaceState::PlayerPlaceState(Player* holder) : PlayerHeldEntityState(Player::PlaceStateName, holder) {}

void PlayerPlaceState::Enter(FSMState* previous)
{
    EnterWithAnimation(previous, Actor::PutdownAnimation);
}

void PlayerPlaceState::Update(float dt)
{
    UpdateUntilPlayed(dt);
}

// The entity is put down on leaving, whichever way the state ends. It is taken from the inventory
// first, then moved to point and set to Idle.
void PlayerPlaceState::Exit(FSMState* /*next*/)
{
    Entity* placed = GetEntity();
    if (placed == nullptr)
    {
        return;
    }
    Inventory& inventory = player->GetInventory();
    inventory.RemoveEntity(placed);
    inventory.droppedEntity = nullptr;
    placed->SetWorldTranslation(point);
    // An entity without a state machine is just moved.
    if (FSM* machine = placed->GetStateMachine())
    {
        machine->ChangeState(machine->FindState(InteractionEntity::IdleStateName));
    }
    // Let go of last, because the entity is used up to this line. It also keeps a later exit from
    // placing the same entity again.
    SetEntity(nullptr);
}

// TurnTo

PlayerTurnState::PlayerTurnState(Player* holder) : PlayerState(Player::TurnToStateName, holder) {}

void PlayerTurnState::Enter(FSMState* previous)
{
    PlayerState::Enter(previous);
    const float d = AngleDifference(player->GetHeadingAngle(), player->turnTarget);
    // The sign of the difference picks the clip. A difference of exactly zero takes the left one,
    // but the first update then ends the state.
    player->SetAnimation(player->GetAnimation(d > 0.0f ? Actor::TurnRightAnimation : Actor::TurnLeftAnimation),
                         player->walkAnimationRate);
    player->velocity = Vector3();
}

void PlayerTurnState::Update(float dt)
{
    FSMState::Update(dt);
    // The exact comparison comes first, so a player already at the target is not turned at all.
    // Otherwise TurnTowardHeading makes this frame's part of the turn and its result tells whether
    // the target is reached.
    if (player->GetHeadingAngle() == player->turnTarget || player->TurnTowardHeading(player->turnTarget, dt))
    {
        // Set only when the heading is reached, so a turn broken off by another state change does
        // not count as finished.
        player->turnFinished = true;
        player->ChangeState(player->GetIdleState());
    }
}

} // namespace velmar
