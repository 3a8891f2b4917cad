// Player: the keyboard-driven character, an actor that reads the player keys
// of the settings into an input byte every frame and drives its ten states
// with it (PlayerStates.h), picks the nearest interaction entity in range,
// turns its head toward it, and publishes its position, heading and state to
// scripts through global variables.
//
// One player is reachable at a time through GetInstance. A world spawned over
// another may bring a player of its own while the first one lives on in the
// suspended world: the newest living player is the one reachable, and when it
// goes the one before it is reachable again, so destroying one player never
// leaves another one unreachable. The global "playerEntity" follows it.
//
// The input byte: bit 0x01 enables input and is kept from frame to frame (the
// interaction runtime, the HUD and a script switch it); the other bits are
// read from the keyboard's held keys each frame while input is enabled and
// are all clear otherwise. Sidestepping and running need their enable flags
// (the Actor's); a run key bound to left Shift is also held by right Shift.
//
// The player owns its HUD, its inventory and its radar (PlayerHUD.h,
// Inventory.h, Radar.h): the first initialisation creates the HUD and the
// inventory and gives the radar its player, and a failure there is a script
// error; every frame outside Collect and Place, while input is enabled or
// the HUD drives the update, they are updated in that order. The inventory
// is what Collect fills and Place empties.
#pragma once

#include "World/Actor.h"
#include "World/Inventory.h"
#include "World/PlayerHUD.h"
#include "World/Radar.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class PlayerCollectState;
class PlayerInteractionState;
class PlayerPlaceState;
class PlayerStepState;

class Player : public Actor
{
public:
    static constexpr uint8_t InputEnabled = 0x01;
    static constexpr uint8_t InputForward = 0x02;
    static constexpr uint8_t InputBack = 0x04;
    static constexpr uint8_t InputTurnLeft = 0x08;
    static constexpr uint8_t InputTurnRight = 0x10;
    static constexpr uint8_t InputSidestepLeft = 0x20;
    static constexpr uint8_t InputSidestepRight = 0x40;
    static constexpr uint8_t InputRun = 0x80;

    // The state names, as scripts change states by them.
    static constexpr const char* WalkStateName = "Walk";
    static constexpr const char* RunStateName = "Run";
    static constexpr const char* SidestepStateName = "Sidestep";
    static constexpr const char* BackstepStateName = "Backstep";
    static constexpr const char* StepStateName = "Step";
    static constexpr const char* CollectStateName = "Collect";
    static constexpr const char* PlaceStateName = "Place";
    static constexpr const char* TurnToStateName = "TurnTo";

    Player();
    ~Player() override;

    // The newest living player, null when there is none.
    static Player* GetInstance();

    void Update(float dt) override;
    // As an Actor; the first time the HUD and the inventory are created and
    // the radar gets its player; then the machine starts over in Idle.
    void Initialise() override;
    void Render() override;
    // In Walk or Run: climbs the ledge through the Step state.
    void OnStepUp(float height) override;
    void ReleaseHeldEntities() override;

    // To Collect or Place when the interaction asked for it, else to Idle;
    // nothing unless the player is interacting.
    void EndInteraction();
    // With candidates and not interacting yet: the nearest one becomes the
    // partner and the player starts interacting.
    void StartInteractionWithNearest();
    // The interaction's requests, carried out when it ends.
    void CollectInteractionEntity(Entity* entity);
    void GiveToInteractionEntity();
    void DropInventoryEntity(Entity* entity, const Vector3& point);

    // "playerInIdleState", "playerInInteractionState", "playerInPlaceState"
    // and "playerFootstep" from the current state.
    void PublishStateVariables();
    void UpdateHeadLook();

    uint8_t GetInput() const { return input; }
    bool HasInput(uint8_t bits) const { return (input & bits) != 0; }
    void SetInputEnabled(bool on);
    bool IsInputEnabled() const { return HasInput(InputEnabled); }
    bool IsInventoryOpen() const { return inventory.IsOpen(); }
    // In the Idle state; also with no current state and no Idle state.
    bool IsInIdleState() const;

    PlayerHUD& GetHUD() { return hud; }
    Inventory& GetInventory() { return inventory; }
    const Inventory& GetInventory() const { return inventory; }
    Radar& GetRadar() { return radar; }

    // Set by the HUD while it has switched input off for its own buttons.
    bool hudDrivenUpdate = false;
    // The scripted turn: the heading to reach (radians) and whether the
    // TurnTo state reached it.
    bool turnFinished = false;
    float turnTarget = 0.0f;

    PlayerStepState* GetStepState() const { return stepState; }
    PlayerInteractionState* GetPlayerInteractionState() const { return playerInteractionState; }
    PlayerCollectState* GetCollectState() const { return collectState; }
    PlayerPlaceState* GetPlaceState() const { return placeState; }

private:
    // The held keys of the settings, as input bits.
    uint8_t ReadKeys() const;
    // Whether channel A's clip crossed its middle or wrapped in this frame.
    bool IsFootstep() const;

    FSMState* walkState = nullptr;
    FSMState* runState = nullptr;
    FSMState* sidestepState = nullptr;
    FSMState* backstepState = nullptr;
    PlayerStepState* stepState = nullptr;
    PlayerInteractionState* playerInteractionState = nullptr;
    PlayerCollectState* collectState = nullptr;
    PlayerPlaceState* placeState = nullptr;
    FSMState* turnToState = nullptr;
    uint8_t input = InputEnabled;
    // Destroyed in the reverse order: the radar, the inventory, the HUD.
    PlayerHUD hud;
    Inventory inventory;
    Radar radar;

    // Every living player, oldest first.
    static inline std::vector<Player*> livingPlayers;
};

} // namespace velmar
