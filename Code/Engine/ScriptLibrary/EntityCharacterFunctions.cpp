// EntityCharacterFunctions: the entity family's actor, NPC, player-turn and
// interaction-link natives (see EntityFunctions.h).
//
// Each row needs an entity of a class (tested by its kind bits); another
// class halts with "Resource is not of the correct type". A second handle
// that may name nothing (an animation to play, a head-look entity, a spline,
// a partner) passes nothing when it names no object of its kind; one that
// must name something (the idle animation) halts like a bad first handle.
//
// An actor without a skinned model has no animation channels: asking
// whether its clip has finished gives 0, and playing a clip or changing its
// speed halts naming the actor, since the script would otherwise wait on an
// animation that never plays.
//
// Angles are degrees in scripts: the turn and rotate targets are converted
// and wrapped into [0, 2 pi) as the entity's angle setters are, so a target
// the states compare with the heading is one a heading can reach.
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/LogFile.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Graphics/AnimationChannel.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/FloatArrayArguments.h"
#include "World/Actor.h"
#include "World/Interaction.h"
#include "World/InteractionEntity.h"
#include "World/NPC.h"
#include "World/NodeKinds.h"
#include "World/Player.h"
#include "World/SplineEntity.h"

#include <cstdint>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

using namespace NativeArguments;

constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
// Marks the rows whose handler returns nothing to the script; the handlers in those rows make no
// Return call on any path.
constexpr VariableType None = VariableType::Undefined;

Actor* GetActor(ZelScriptProcessor& processor)
{
    // The static cast inside GetEntityOfKind is sound only because the kind bits were tested
    // first, so the class and the bit named here must stay a matching pair. Parameter 0 is the
    // entity in every row of this table.
    return GetEntityOfKind<Actor>(processor, 0, EntityKind::Actor);
}

NPC* GetNPC(ZelScriptProcessor& processor)
{
    // Null means the processor has already been halted with the reason, so a caller has only to
    // return and must not report the failure again.
    return GetEntityOfKind<NPC>(processor, 0, EntityKind::NPC);
}

Player* GetPlayer(ZelScriptProcessor& processor)
{
    return GetEntityOfKind<Player>(processor, 0, EntityKind::Player);
}

InteractionEntity* GetInteractionEntityParameter(ZelScriptProcessor& processor)
{
    return GetEntityOfKind<InteractionEntity>(processor, 0, EntityKind::Interaction);
}

// Channel A of the actor's skinned model; null after the halt that names
// the row and the actor.
AnimationChannel* GetChannelToDrive(ZelScriptProcessor& processor, const Actor& actor)
{
    // The actor comes by reference, so a caller has to get past its own null test on GetActor
    // before it asks for the channel.
    AnimationChannel* channel = actor.GetAnimationChannel();
    if (channel == nullptr)
    {
        processor.Halt("%s: %s has no skinned model to animate", NativeName(processor), actor.GetName().GetText());
    }
    return channel;
}

// ---- animation and head ---------------------------------------------------------------

void SetActorAnimation(ZelScriptProcessor& processor)
{
    Actor* actor = GetActor(processor);
    // The order of the two tests matters: the second dereferences the actor, so it may run only
    // once the first has found one. The channel itself is not kept here; the call serves to halt
    // before anything on the actor has been changed.
    if (actor == nullptr || GetChannelToDrive(processor, *actor) == nullptr)
    {
        return;
    }
    // The indices follow the row's parameter text "i i f i": actor 0, animation 1, float 2,
    // looping flag 3. Changing that text means changing the indices here with it. A handle that
    // names no animation arrives as null and does not stop the call.
    actor->SetAnimation(FindObjectParameter<SkinMeshAnimation>(processor, 1, ResourceType::SkinMeshAnimation),
                        FloatAt(processor, 2));
    // The channel is fetched again after SetAnimation has been given the clip, and the looping
    // flag goes to that one. The test above is what allows the result to be used without another
    // null check.
    actor->GetAnimationChannel()->SetLooping(FlagAt(processor, 3));
}

void SetActorAnimationSpeed(ZelScriptProcessor& processor)
{
    Actor* actor = GetActor(processor);
    // Null here stands for either of two halts, a bad actor handle or an actor without a model.
    // Both have been reported by the time the test below skips the change.
    AnimationChannel* channel = actor != nullptr ? GetChannelToDrive(processor, *actor) : nullptr;
    if (channel != nullptr)
    {
        channel->SetSpeed(FloatAt(processor, 1));
    }
}

void HasActorAnimationFinished(ZelScriptProcessor& processor)
{
    if (Actor* actor = GetActor(processor))
    {
        // Asks the actor directly instead of going through GetChannelToDrive, which would halt the
        // script; a query about an actor without a model is answered with 0.
        const AnimationChannel* channel = actor->GetAnimationChannel();
        ReturnFlag(processor, channel != nullptr && channel->IsEndReached());
    }
}

void SetActorIdleAnimation(ZelScriptProcessor& processor)
{
    Actor* actor = GetActor(processor);
    // The animation handle is looked up only when the actor was found, so one call never halts
    // twice and the first bad handle is the one reported.
    auto* animation = actor != nullptr
                          ? GetObjectParameter<SkinMeshAnimation>(processor, 1, ResourceType::SkinMeshAnimation)
                          : nullptr;
    // A non-null animation also proves the actor non-null, because the lookup above is skipped
    // without an actor. Splitting the two steps would need a separate actor test.
    if (animation != nullptr)
    {
        actor->SetIdleAnimation(animation);
    }
}

void SetActorHeadLook(ZelScriptProcessor& processor)
{
    if (Actor* actor = GetActor(processor))
    {
        actor->SetHeadLook(FlagAt(processor, 1));
    }
}

void SetActorHeadLookTarget(ZelScriptProcessor& processor)
{
    Actor* actor = GetActor(processor);
    Vector3 point;
    // The point is used only when ReadVector3 reports success; otherwise the actor keeps the
    // head-look target it had. The three floats "f[3]" count as one parameter, which is why the
    // index is 1.
    if (actor != nullptr && ReadVector3(processor, 1, point))
    {
        actor->SetHeadLookTarget(point);
    }
}

void SetActorHeadLookEntityTarget(ZelScriptProcessor& processor)
{
    if (Actor* actor = GetActor(processor))
    {
        // Accepts a 3D entity of any class, as no kind bits are tested. A handle that names none
        // passes null on to the actor, so 0 is a valid argument.
        actor->SetHeadLookEntityTarget(FindEntityParameter(processor, 1));
    }
}

void GetActorHeadHeight(ZelScriptProcessor& processor)
{
    if (Actor* actor = GetActor(processor))
    {
        ReturnFloat(processor, actor->GetHeadHeight());
    }
}

// ---- movement -------------------------------------------------------------------------

template <float Actor::*Speed>
void ReturnSpeed(ZelScriptProcessor& processor)
{
    // The field is a template argument, so each speed gets its own instance and a handler only
    // names the member. On a bad handle nothing is returned, since the halt has already happened.
    if (Actor* actor = GetActor(processor))
    {
        ReturnFloat(processor, actor->*Speed);
    }
}

// The setters also recompute the speed's animation rate.
template <void (Actor::*SetSpeed)(float)>
void StoreSpeed(ZelScriptProcessor& processor)
{
    if (Actor* actor = GetActor(processor))
    {
        (actor->*SetSpeed)(FloatAt(processor, 1));
    }
}

// Writes the flag straight into the field, unlike StoreSpeed, which must go through a setter. A
// flag whose change has to update other state of the actor would not fit this template.
template <bool Actor::*Enabled>
void StoreEnable(ZelScriptProcessor& processor)
{
    if (Actor* actor = GetActor(processor))
    {
        actor->*Enabled = FlagAt(processor, 1);
    }
}

void GetActorWalkSpeed(ZelScriptProcessor& processor)
{
    // The kind test, the halt and the return all happen in ReturnSpeed; the same split holds for
    // the other speed and enable handlers below.
    ReturnSpeed<&Actor::walkSpeed>(processor);
}

void GetActorRunSpeed(ZelScriptProcessor& processor)
{
    ReturnSpeed<&Actor::runSpeed>(processor);
}

void GetActorSidestepSpeed(ZelScriptProcessor& processor)
{
    ReturnSpeed<&Actor::sidestepSpeed>(processor);
}

void GetActorBackstepSpeed(ZelScriptProcessor& processor)
{
    ReturnSpeed<&Actor::backstepSpeed>(processor);
}

void SetActorWalkSpeed(ZelScriptProcessor& processor)
{
    // Passes the setter and not the walkSpeed field that the getter reads, because a direct store
    // would leave the animation rate of the old speed in place.
    StoreSpeed<&Actor::SetWalkSpeed>(processor);
}

void SetActorRunSpeed(ZelScriptProcessor& processor)
{
    StoreSpeed<&Actor::SetRunSpeed>(processor);
}

void SetActorSidestepSpeed(ZelScriptProcessor& processor)
{
    StoreSpeed<&Actor::SetSidestepSpeed>(processor);
}

void SetActorBackstepSpeed(ZelScriptProcessor& processor)
{
    StoreSpeed<&Actor::SetBackstepSpeed>(processor);
}

void SetActorRunEnable(ZelScriptProcessor& processor)
{
    StoreEnable<&Actor::runEnabled>(processor);
}

void SetActorSideStepEnable(ZelScriptProcessor& processor)
{
    StoreEnable<&Actor::sidestepEnabled>(processor);
}

void GetActorTargetAngle(ZelScriptProcessor& processor)
{
    Actor* actor = GetActor(processor);
    Vector3 point;
    if (actor != nullptr && ReadVector3(processor, 1, point))
    {
        // GetTargetAngle gives radians, so the result is converted for the script: 1.5707964 x
        // 57.29578 comes out as 90 degrees. The conversion does not wrap the angle.
        ReturnFloat(processor, RadiansToDegrees(actor->GetTargetAngle(point)));
    }
}

// ---- non-player characters ------------------------------------------------------------

void SetNPCZelScriptMovementControl(ZelScriptProcessor& processor)
{
    if (NPC* npc = GetNPC(processor))
    {
        // Changes this one flag only; a destination, a spline or a turn given to the NPC earlier
        // stays as it was.
        npc->scriptMovementControl = FlagAt(processor, 1);
    }
}

void SetNPCWalkToDestination(ZelScriptProcessor& processor)
{
    NPC* npc = GetNPC(processor);
    Vector3 point;
    if (npc != nullptr && ReadVector3(processor, 1, point))
    {
        npc->destination = point;
        // The flag has to be lowered with every new destination. Left true from an earlier walk,
        // it would make IsNPCWalkToDestinationReached answer 1 for a walk that has not been made
        // yet.
        npc->destinationReached = false;
    }
}

// An entity that is no spline is, for this row, a handle of the wrong kind:
// the NPC is left without a spline.
void SetNPCWalkAlongSpline(ZelScriptProcessor& processor)
{
    NPC* npc = GetNPC(processor);
    if (npc == nullptr)
    {
        return;
    }
    // The Find form is used so that a handle naming nothing does not halt. The class is then
    // tested by hand, since the cast to SplineEntity is valid only for an entity that carries the
    // Spline bit.
    Entity* entity = FindEntityParameter(processor, 1);
    npc->SetWalkAlongSpline(entity != nullptr && entity->IsKind(EntityKind::Spline) ? static_cast<SplineEntity*>(entity)
                                                                                     : nullptr);
}

void ClearNPCWalkAlongSpline(ZelScriptProcessor& processor)
{
    if (NPC* npc = GetNPC(processor))
    {
        // The same call that SetNPCWalkAlongSpline makes when its handle names no spline, so both
        // rows leave the NPC in the same state.
        npc->SetWalkAlongSpline(nullptr);
    }
}

// A name that no function has leaves the NPC without one, as the empty name
// does; the warning tells the author why nothing runs at the spline's end.
void SetNPCSplineEndFunction(ZelScriptProcessor& processor)
{
    NPC* npc = GetNPC(processor);
    if (npc == nullptr)
    {
        return;
    }
    const String name = TextAt(processor, 1);
    const ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    ZelScriptFunction* function = nullptr;
    if (!name.IsEmpty())
    {
        // Without a function container every name counts as unknown and takes the same path as a
        // misspelt one, warning included, and the script goes on running.
        function = functions != nullptr ? functions->Find(name) : nullptr;
        if (function == nullptr)
        {
            LogLine("Warning: SetNPCSplineEndFunction(), there is no function named %s for %s\r\n", name.GetText(),
                    npc->GetName().GetText());
        }
    }
    // Reached for a found, an unknown and an empty name alike, so a function set by an earlier
    // call never survives this one.
    npc->SetSplineEndFunction(function);
}

void IsNPCWalkToDestinationReached(ZelScriptProcessor& processor)
{
    if (NPC* npc = GetNPC(processor))
    {
        // Reads the flag that SetNPCWalkToDestination lowers; the query does not clear it, so
        // repeated calls may go on answering 1 until a new destination is given.
        ReturnFlag(processor, npc->destinationReached);
    }
}

void SetNPCRotateToAngle(ZelScriptProcessor& processor)
{
    if (NPC* npc = GetNPC(processor))
    {
        // For example, -90 degrees is -1.5708 radians; divided by 2 pi that is -0.25, whose floor
        // is -1, so one full turn is added and 4.7124 is stored.
        npc->rotateToAngle = WrappedRadians(FloatAt(processor, 1));
        npc->rotateToReached = false;
    }
}

void IsNPCRotateToAngleReached(ZelScriptProcessor& processor)
{
    if (NPC* npc = GetNPC(processor))
    {
        ReturnFlag(processor, npc->rotateToReached);
    }
}

// Keeps its target and its reached flag in fields separate from those of SetNPCRotateToAngle, so
// starting one does not reset the other, and each has to be polled with its own query.
void SetNPCTurnToAngle(ZelScriptProcessor& processor)
{
    if (NPC* npc = GetNPC(processor))
    {
        npc->turnToAngle = WrappedRadians(FloatAt(processor, 1));
        npc->turnToReached = false;
    }
}

void IsNPCTurnToAngleReached(ZelScriptProcessor& processor)
{
    if (NPC* npc = GetNPC(processor))
    {
        ReturnFlag(processor, npc->turnToReached);
    }
}

// ---- the player's turn ----------------------------------------------------------------

void SetPlayerTurnToAngle(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayer(processor))
    {
        // 450 degrees is 7.854 radians, or 1.25 turns; one whole turn is taken off and 1.5708 is
        // stored, the same target as for 90 degrees. A script therefore cannot ask for more than
        // one turn in a single call.
        player->turnTarget = WrappedRadians(FloatAt(processor, 1));
        // Lowered together with the new target, so that IsPlayerTurnToAngleReached does not report
        // the end of an earlier turn.
        player->turnFinished = false;
    }
}

void IsPlayerTurnToAngleReached(ZelScriptProcessor& processor)
{
    if (Player* player = GetPlayer(processor))
    {
        ReturnFlag(processor, player->turnFinished);
    }
}

// ---- interaction links ----------------------------------------------------------------

// A handle that names no interaction leaves the entity without one.
void SetEntityInteraction(ZelScriptProcessor& processor)
{
    if (InteractionEntity* entity = GetInteractionEntityParameter(processor))
    {
        entity->SetInteraction(FindObjectParameter<Interaction>(processor, 1, ResourceType::Interaction));
    }
}

void GetEntityInteraction(ZelScriptProcessor& processor)
{
    if (InteractionEntity* entity = GetInteractionEntityParameter(processor))
    {
        // Gives the handle, or 0 when the entity has no interaction. The DoesEntityHaveInteraction
        // row uses this same handler, so its answer is a handle too: scripts have to test it for
        // non-zero, not compare it with 1.
        ReturnInt(processor, HandleOf(entity->GetInteraction()));
    }
}

void SetInteractionEntity(ZelScriptProcessor& processor)
{
    if (InteractionEntity* entity = GetInteractionEntityParameter(processor))
    {
        // The linked partner may be a 3D entity of any class; only parameter 0 has to be an
        // InteractionEntity. A handle that names nothing removes the link by passing null.
        entity->SetInteractionEntity(FindEntityParameter(processor, 1));
    }
}

void GetInteractionEntity(ZelScriptProcessor& processor)
{
    if (InteractionEntity* entity = GetInteractionEntityParameter(processor))
    {
        // Returns 0 when no partner is set, which SetInteractionEntity accepts in turn, so a
        // script can save a link and restore it even when it was empty.
        ReturnInt(processor, HandleOf(entity->GetInteractionEntity()));
    }
}

// clang-format off
constexpr ZelScriptNativeDeclaration EntityCharacterTable[] = {
    {"SetActorAnimation",                   &SetActorAnimation,                   None,   "i i f i"},
    {"SetActorAnimationSpeed",              &SetActorAnimationSpeed,              None,   "i f"},
    {"HasActorAnimationFinished",           &HasActorAnimationFinished,           Int,    "i"},
    {"SetActorIdleAnimation",               &SetActorIdleAnimation,               None,   "i i"},
    {"SetActorHeadLook",                    &SetActorHeadLook,                    None,   "i i"},
    {"SetActorHeadLookTarget",              &SetActorHeadLookTarget,              None,   "i f[3]"},
    {"SetActorHeadLookEntityTarget",        &SetActorHeadLookEntityTarget,        None,   "i i"},
    {"GetActorHeadHeight",                  &GetActorHeadHeight,                  Float,  "i"},
    {"SetEntityInteraction",                &SetEntityInteraction,                None,   "i i"},
    {"GetEntityInteraction",                &GetEntityInteraction,                Int,    "i"},
    {"DoesEntityHaveInteraction",           &GetEntityInteraction,                Int,    "i"},
    {"SetInteractionEntity",                &SetInteractionEntity,                None,   "i i"},
    {"GetInteractionEntity",                &GetInteractionEntity,                Int,    "i"},
    {"SetActorRunEnable",                   &SetActorRunEnable,     None,   "i i"},
    {"SetActorSideStepEnable",              &SetActorSideStepEnable, None,  "i i"},
    {"SetNPCZelScriptMovementControl",      &SetNPCZelScriptMovementControl,      None,   "i i"},
    {"SetNPCWalkToDestination",             &SetNPCWalkToDestination,             None,   "i f[3]"},
    {"SetNPCWalkAlongSpline",               &SetNPCWalkAlongSpline,               None,   "i i"},
    {"ClearNPCWalkAlongSpline",             &ClearNPCWalkAlongSpline,             None,   "i"},
    {"SetNPCSplineEndFunction",             &SetNPCSplineEndFunction,             None,   "i s"},
    {"IsNPCWalkToDestinationReached",       &IsNPCWalkToDestinationReached,       Int,    "i"},
    {"GetActorTargetAngle",                 &GetActorTargetAngle,                 Float,  "i f[3]"},
    {"SetNPCRotateToAngle",                 &SetNPCRotateToAngle,                 None,   "i f"},
    {"IsNPCRotateToAngleReached",           &IsNPCRotateToAngleReached,           Int,    "i"},
    {"SetNPCTurnToAngle",                   &SetNPCTurnToAngle,                   None,   "i f"},
    {"IsNPCTurnToAngleReached",             &IsNPCTurnToAngleReached,             Int,    "i"},
    {"SetPlayerTurnToAngle",                &SetPlayerTurnToAngle,                None,   "i f"},
    {"IsPlayerTurnToAngleReached",          &IsPlayerTurnToAngleReached,          Int,    "i"},
    {"GetActorWalkSpeed",                   &GetActorWalkSpeed,      Float,  "i"},
    {"GetActorRunSpeed",                    &GetActorRunSpeed,       Float,  "i"},
    {"GetActorSidestepSpeed",               &GetActorSidestepSpeed,  Float,  "i"},
    {"GetActorBackstepSpeed",               &GetActorBackstepSpeed,  Float,  "i"},
    {"SetActorWalkSpeed",                   &SetActorWalkSpeed,    None,   "i f"},
    {"SetActorRunSpeed",                    &SetActorRunSpeed,     None,   "i f"},
    {"SetActorSidestepSpeed",               &SetActorSidestepSpeed, None,  "i f"},
    {"SetActorBackstepSpeed",               &SetActorBackstepSpeed, None,  "i f"},
};
// clang-format on

} // namespace

// Stands outside the unnamed namespace because GetEntityFunctions, which merges the rows, needs to
// link to it. The span only views the table; that is valid for the whole run, as the table is a
// constant at namespace scope. Rows must stay in the family's order for the merge.
std::span<const ZelScriptNativeDeclaration> GetEntityCharacterRows()
{
    return EntityCharacterTable;
}

} // namespace ScriptFunctions
} // namespace velmar
