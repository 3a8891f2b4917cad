// PlayerStates: the ten states of the Player's machine, which turn the input
// byte into movement, animation and interaction.
//
//   Idle         stands, slowing down; turns on the spot by the turn keys;
//                forward, back or a sidestep key starts moving
//   Walk, Run    forward at the walk speed, or at the run speed x the run
//                animation rate (250 with the defaults); each keeps going for
//                at least the minimum move time (0.15 s) before the keys can
//                end it; the run key switches between the two
//   Sidestep     to the side, flipping at once when the other side's key is
//                pressed after the minimum move time
//   Backstep     backward at the backstep speed
//   Step         entered from Walk or Run when the collision response finds
//                a ledge: rises until above it, then walks or runs on; a step
//                not climbed within 0.5 s ends in Idle
//   Interaction  with a partner; its end leads to Collect, Place or Idle
//   Collect,     play the pickup or putdown clip once through, then Idle; an
//   Place        actor without that clip ends them at once
//   TurnTo       turns to a scripted heading and snaps onto it exactly
//
// Every Enter counts the entry, restarts the state's time and publishes the
// player's state variables; every Update first adds dt. Movement by the keys
// happens only while the player stands on the ground (the collision
// response's grounded mark).
#pragma once

#include "Foundation/Vector3.h"
#include "World/FSMState.h"

namespace velmar
{

class Entity;
class Player;

class PlayerState : public FSMState
{
public:
    PlayerState(const char* stateName, Player* holder);

    void Enter(FSMState* previous) override;
    void Exit(FSMState* next) override;

protected:
    // Turns by the turn bits, left then right; stops turning without either.
    void TurnByKeys(float dt);
    bool IsGrounded() const;

    Player* player;
};

class PlayerIdleState : public PlayerState
{
public:
    explicit PlayerIdleState(Player* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

class PlayerWalkState : public PlayerState
{
public:
    explicit PlayerWalkState(Player* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

class PlayerRunState : public PlayerState
{
public:
    explicit PlayerRunState(Player* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

class PlayerSidestepState : public PlayerState
{
public:
    explicit PlayerSidestepState(Player* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

class PlayerBackstepState : public PlayerState
{
public:
    explicit PlayerBackstepState(Player* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

class PlayerStepState : public PlayerState
{
public:
    // A step not climbed in this time is given up.
    static constexpr float GiveUpTime = 0.5f;

    explicit PlayerStepState(Player* holder);
    void Enter(FSMState* previous) override;
    void Exit(FSMState* next) override;
    void Update(float dt) override;

    // The height to rise above, the ledge's plus 1.
    float targetHeight = 0.0f;
    bool fromWalk = false;
    bool fromRun = false;
};

class PlayerInteractionState : public PlayerState
{
public:
    explicit PlayerInteractionState(Player* holder);
    void Enter(FSMState* previous) override;
    void Exit(FSMState* next) override;
    void Update(float dt) override;

    bool collectRequest = false;
    bool placeRequest = false;
};

// The entity of Collect and Place is a counted reference.
class PlayerHeldEntityState : public PlayerState
{
public:
    PlayerHeldEntityState(const char* stateName, Player* holder);
    ~PlayerHeldEntityState() override;

    void SetEntity(Entity* value);
    Entity* GetEntity() const { return entity; }

protected:
    // Plays the clip once through; without one the state ends at once.
    void EnterWithAnimation(FSMState* previous, int animationSlot);
    void UpdateUntilPlayed(float dt);

private:
    Entity* entity = nullptr;
};

class PlayerCollectState : public PlayerHeldEntityState
{
public:
    explicit PlayerCollectState(Player* holder);
    void Enter(FSMState* previous) override;
    void Exit(FSMState* next) override;
    void Update(float dt) override;
};

class PlayerPlaceState : public PlayerHeldEntityState
{
public:
    explicit PlayerPlaceState(Player* holder);
    void Enter(FSMState* previous) override;
    void Exit(FSMState* next) override;
    void Update(float dt) override;

    Vector3 point;
};

class PlayerTurnState : public PlayerState
{
public:
    explicit PlayerTurnState(Player* holder);
    void Enter(FSMState* previous) override;
    void Update(float dt) override;
};

} // namespace velmar
