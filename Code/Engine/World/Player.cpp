// Player: the input byte, the states, the candidate choice, the head look
// and the published variables (see Player.h).
#include "World/Player.h"

#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/AnimationChannel.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "Script/ZelScriptSystem.h"
#include "World/FSM.h"
#include "World/NodeKinds.h"
#include "World/PlayerStates.h"

#include <algorithm>

namespace velmar
{
namespace
{

// 180 / pi, so a heading of 1.5708 rad is published as about 90 degrees.
constexpr float RadiansToDegrees = 57.29578f;
constexpr int LeftShiftCode = 0x2A;
constexpr int RightShiftCode = 0x36;

// With no container, or no variable of that name in it, the value is dropped silently, so a script
// that does not declare the variable needs no special case.
void SetGlobalInt(const char* name, int32_t value)
{
    VariableContainer* globals = VariableContainer::GetInstance();
    if (Variable* variable = globals != nullptr ? globals->Get(name) : nullptr)
    {
        variable->SetInt(VariableType::Int, value);
    }
}

void SetGlobalFloat(const char* name, float value)
{
    VariableContainer* globals = VariableContainer::GetInstance();
    if (Variable* variable = globals != nullptr ? globals->Get(name) : nullptr)
    {
        variable->SetFloat(VariableType::Float, value);
    }
}

int32_t GlobalInt(const char* name, int32_t missing)
{
    VariableContainer* globals = VariableContainer::GetInstance();
    const Variable* variable = globals != nullptr ? globals->Get(name) : nullptr;
    return variable != nullptr ? variable->GetNumber() : missing;
}

} // namespace

Player::Player()
{
    AddKindBits(EntityKind::Player);
    // Makes this player the one GetInstance returns from here on, although "playerEntity" follows
    // only at Initialise.
    livingPlayers.push_back(this);

    auto* machine = new FSM();
    auto* idle = new PlayerIdleState(this);
    walkState = new PlayerWalkState(this);
    runState = new PlayerRunState(this);
    sidestepState = new PlayerSidestepState(this);
    backstepState = new PlayerBackstepState(this);
    stepState = new PlayerStepState(this);
    playerInteractionState = new PlayerInteractionState(this);
    collectState = new PlayerCollectState(this);
    placeState = new PlayerPlaceState(this);
    turnToState = new PlayerTurnState(this);
    // A braced list in a range-for needs one element type, hence the casts of the pointers that
    // are not already FSMState*.
    for (FSMState* state : {static_cast<FSMState*>(idle), walkState, runState, sidestepState, backstepState,
                            static_cast<FSMState*>(stepState), static_cast<FSMState*>(playerInteractionState),
                            static_cast<FSMState*>(collectState), static_cast<FSMState*>(placeState), turnToState})
    {
        machine->AddState(state);
    }
    SetStateMachine(machine);
    SetRoleStates(idle, nullptr, playerInteractionState, nullptr);

    runEnabled = true;
}

Player::~Player()
{
    // Removed by value because the dying player need not be the newest. It must be gone before
    // GetInstance is asked, or the handle published next could be its own.
    livingPlayers.erase(std::remove(livingPlayers.begin(), livingPlayers.end(), this), livingPlayers.end());
    Player* reachable = GetInstance();
    SetGlobalInt("playerEntity", reachable != nullptr ? reachable->GetHandle() : 0);
    // Runs in the destructor body, while the inventory, the radar and the two states it touches
    // still exist.
    Player::ReleaseHeldEntities();
}

Player* Player::GetInstance()
{
    return livingPlayers.empty() ? nullptr : livingPlayers.back();
}

void Player::ReleaseHeldEntities()
{
    Actor::ReleaseHeldEntities();
    inventory.ReleaseEntities();
    radar.ReleaseTrackedEntities();
    collectState->SetEntity(nullptr);
    placeState->SetEntity(nullptr);
}

bool Player::IsInIdleState() const
{
    FSM* machine = GetStateMachine();
    const FSMState* current = machine != nullptr ? machine->GetCurrentState() : nullptr;
    return current == GetIdleState();
}

void Player::SetInputEnabled(bool on)
{
    // Touches the enable bit alone: key bits read earlier in the frame stay set until the next
    // Update rebuilds them.
    input = static_cast<uint8_t>(on ? (input | InputEnabled) : (input & ~InputEnabled));
}

void Player::Initialise()
{
    // Sampled before the base call, so that whatever it does to the flag cannot hide a first
    // initialisation.
    const bool first = !IsInitialised();
    Actor::Initialise();
    // Published here rather than at construction: the container registers
    // the entity, and so gives it its handle, only after making it.
    if (GetInstance() == this)
    {
        SetGlobalInt("playerEntity", GetHandle());
    }
    // The chain stops at the first failure, so the inventory is not created without a HUD, nor the
    // radar given its player without both. Later initialisations skip it and only restart the
    // machine.
    if (first && !(hud.Create(this) && inventory.Create(this) && radar.SetPlayer(this)))
    {
        // What failed has logged why; the machine is left as it was.
        if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
        {
            scripts->SetError(true);
        }
        return;
    }
    if (FSM* machine = GetStateMachine())
    {
        machine->Clear();
        machine->ChangeState(GetIdleState());
    }
}

uint8_t Player::ReadKeys() const
{
    const Keyboard* keyboard = InputManager::CurrentKeyboard();
    if (keyboard == nullptr)
    {
        return 0;
    }
    const auto held = [keyboard](int32_t code) { return keyboard->IsKeyDown(code); };
    uint8_t bits = 0;
    if (held(SettingKeyPlayerForward))
    {
        bits |= InputForward;
    }
    if (held(SettingKeyPlayerBackward))
    {
        bits |= InputBack;
    }
    if (held(SettingKeyPlayerLeft))
    {
        bits |= InputTurnLeft;
    }
    if (held(SettingKeyPlayerRight))
    {
        bits |= InputTurnRight;
    }
    if (sidestepEnabled && held(SettingKeyPlayerStrafeLeft))
    {
        bits |= InputSidestepLeft;
    }
    if (sidestepEnabled && held(SettingKeyPlayerStrafeRight))
    {
        bits |= InputSidestepRight;
    }
    // With the run key at 0x2A either Shift counts; bound to 0x36, only the right one does.
    const bool runHeld = SettingKeyPlayerRun == LeftShiftCode ? held(LeftShiftCode) || held(RightShiftCode)
                                                              : held(SettingKeyPlayerRun);
    if (runEnabled && runHeld)
    {
        bits |= InputRun;
    }
    return bits;
}

void Player::Update(float dt)
{
    if (!IsActive())
    {
        return;
    }
    // Keeps the enable bit and rebuilds the rest: 0x03 with forward released and run now held
    // becomes 0x81. It comes before Actor::Update so that the states act on this frame's keys.
    input = static_cast<uint8_t>((input & InputEnabled) | (IsInputEnabled() ? ReadKeys() : 0));
    Actor::Update(dt);
    // Tested after Actor::Update, so a change into Collect or Place, or a switch of input made
    // there, already counts in this frame.
    if (!IsInState(collectState) && !IsInState(placeState) && (IsInputEnabled() || hudDrivenUpdate))
    {
        hud.Update(dt);
        inventory.Update(dt);
        radar.Update(dt);
    }
    UpdateHeadLook();
    const Vector3 at = GetWorldPosition();
    SetGlobalFloat("playerTranslation[0]", at.x);
    SetGlobalFloat("playerTranslation[1]", at.y);
    SetGlobalFloat("playerTranslation[2]", at.z);
    SetGlobalFloat("playerRotation", GetHeadingAngle() * RadiansToDegrees);
    PublishStateVariables();
}

// Reports two footsteps per cycle of a walk, run or backstep clip, one at its middle and one at
// its wrap.
bool Player::IsFootstep() const
{
    if (!IsInState(walkState) && !IsInState(runState) && !IsInState(backstepState))
    {
        return false;
    }
    const AnimationChannel* channel = GetAnimationChannel();
    if (channel == nullptr || channel->GetAnimation() == nullptr)
    {
        return false;
    }
    SkinMeshAnimation* clip = channel->GetAnimation();
    // The state alone is not enough: the channel may be playing some other clip, whose middle
    // means no step.
    if (clip != GetAnimation(WalkAnimation) && clip != GetAnimation(RunAnimation) &&
        clip != GetAnimation(BackstepAnimation))
    {
        return false;
    }
    const float half = clip->GetLength() * 0.5f;
    const float now = channel->GetCurrent();
    const float before = channel->GetPrevious();
    // For a clip of length 1.2, going from 0.55 to 0.62 crosses the middle at 0.6, and going from
    // 1.15 to 0.05 is the wrap. A time exactly on the middle counts once, since the next frame
    // starts with before equal to half.
    return now < before || (before < half && half <= now);
}

void Player::PublishStateVariables()
{
    SetGlobalInt("playerInIdleState", IsInState(GetIdleState()) ? 1 : 0);
    SetGlobalInt("playerInInteractionState", IsInState(playerInteractionState) ? 1 : 0);
    SetGlobalInt("playerInPlaceState", IsInState(placeState) ? 1 : 0);
    SetGlobalInt("playerFootstep", IsFootstep() ? 1 : 0);
}

void Player::UpdateHeadLook()
{
    Entity* look = nullptr;
    if (IsInState(playerInteractionState))
    {
        look = GetInteractionEntity();
    }
    else
    {
        look = GetNearestCandidate();
    }
    if (look == nullptr)
    {
        // An interaction without a partner leaves the head look as it is, so one set by other code
        // survives.
        if (!IsInState(playerInteractionState))
        {
            SetHeadLook(false);
        }
        return;
    }
    SetHeadLook(true);
    if (look->IsKind(EntityKind::Actor))
    {
        // An actor is set as target only when it is new or no longer followed, not afresh every
        // frame.
        if (GetHeadLookEntity() != look || !IsHeadFollowingEntity())
        {
            SetHeadLookEntityTarget(look);
        }
    }
    else
    {
        // Other entities are not followed, so their position is handed over again each frame.
        SetHeadLookTarget(look->GetWorldPosition());
    }
}

void Player::StartInteractionWithNearest()
{
    if (IsInState(playerInteractionState) || GetCandidates().empty())
    {
        return;
    }
    // The partner is set first, so that the interaction state finds it on entry.
    SetInteractionEntity(GetNearestCandidate());
    ChangeState(playerInteractionState);
}

void Player::EndInteraction()
{
    // The published variable, which the interaction's own work may have
    // cleared by ending it already.
    if (GlobalInt("playerInInteractionState", IsInState(playerInteractionState) ? 1 : 0) == 0)
    {
        return;
    }
    if (inventory.IsOpen())
    {
        inventory.SetOpen(false, false);
    }
    // A collect request wins when both requests are set.
    if (playerInteractionState->collectRequest)
    {
        ChangeState(collectState);
    }
    else if (playerInteractionState->placeRequest)
    {
        ChangeState(placeState);
    }
    else
    {
        ChangeState(GetIdleState());
    }
}

void Player::CollectInteractionEntity(Entity* entity)
{
    // Only records the request and the entity; the state changes when EndInteraction runs.
    playerInteractionState->collectRequest = true;
    collectState->SetEntity(entity);
}

void Player::GiveToInteractionEntity()
{
    if (inventory.givenEntity != nullptr)
    {
        inventory.RemoveEntity(inventory.givenEntity);
        // Cleared so that a second call removes nothing.
        inventory.givenEntity = nullptr;
    }
}

void Player::DropInventoryEntity(Entity* entity, const Vector3& point)
{
    playerInteractionState->placeRequest = true;
    placeState->SetEntity(entity);
    placeState->point = point;
}

void Player::OnStepUp(float height)
{
    if (!IsInState(walkState) && !IsInState(runState))
    {
        return;
    }
    // The target lies one unit above the reported height, 13 for a ledge at 12, and is set before
    // the state is entered.
    stepState->targetHeight = height + 1.0f;
    ChangeState(stepState);
}

void Player::Render()
{
    RenderableEntity::Render();
    inventory.Render();
    radar.Render();
}

} // namespace velmar
