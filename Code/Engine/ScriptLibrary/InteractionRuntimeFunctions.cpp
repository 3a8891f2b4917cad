// InteractionRuntimeFunctions: the natives that drive interactions (see
// InteractionRuntimeFunctions.h).
#include "ScriptLibrary/InteractionRuntimeFunctions.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/HUDFunctions.h"
#include "World/Interaction.h"
#include "World/InteractionEntity.h"
#include "World/Interface/Entity2D.h"
#include "World/NodeKinds.h"
#include "World/Player.h"

#include <cstdint>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

using namespace NativeArguments;

// Lets scripts run interactions and read or change their pages and controls. Nearly all natives
// resolve the interaction from parameter 0, then a page and a control by name through the helpers
// below, each step depending on the one before. The helpers take an acting flag: natives that
// change something halt on an unknown name, while queries answer 0 or an empty text.
// StartInteraction also involves the player, and the script globals supply the time step and the
// player's idle flag.
constexpr VariableType Int = VariableType::Int;
constexpr VariableType Text = VariableType::String;
constexpr VariableType None = VariableType::Undefined;

// The 2D entity's child lookups take the control kind as a plain number, hence the cast.
constexpr int32_t StringListItemKind = static_cast<int32_t>(ControlKind::StringListItem);

Interaction* GetInteractionParameter(ZelScriptProcessor& processor)
{
    // The callers only test for null and leave without writing a result.
    return GetObjectParameter<Interaction>(processor, 0, ResourceType::Interaction);
}

// The page named by parameter 1; null when there is none, after the halt
// that names it when the native acts.
InteractionPage* FindPageParameter(ZelScriptProcessor& processor, const Interaction& interaction, bool acting)
{
    const String pageName = TextAt(processor, 1);
    InteractionPage* page = interaction.GetPage(pageName);
    // With acting false the null goes back quietly and the query turns it into its own "nothing"
    // answer. With acting true the script stops, as it would otherwise go on as if its change had
    // been made.
    if (page == nullptr && acting)
    {
        processor.Halt("%s: interaction %s has no page %s", NativeName(processor), interaction.GetName().GetText(),
                       pageName.GetText());
    }
    return page;
}

// The control named by parameter 2 on the page named by parameter 1, as
// FindPageParameter; page, when given, receives the page found.
PageControl* FindControlParameter(ZelScriptProcessor& processor, const Interaction& interaction, bool acting,
                                  const InteractionPage** found = nullptr)
{
    const InteractionPage* page = FindPageParameter(processor, interaction, acting);
    // Written before the page is tested, so the caller's pointer becomes null on a miss instead of
    // keeping an old value. It spares a caller that needs the page as well a second lookup.
    if (found != nullptr)
    {
        *found = page;
    }
    if (page == nullptr)
    {
        return nullptr;
    }
    // Read only once the page is known, so a call with both names wrong is halted over the page.
    const String controlName = TextAt(processor, 2);
    PageControl* control = page->GetControl(controlName);
    if (control == nullptr && acting)
    {
        processor.Halt("%s: page %s of interaction %s has no control %s", NativeName(processor),
                       page->name.GetText(), interaction.GetName().GetText(), controlName.GetText());
    }
    return control;
}

// The 2D entity the list control of parameters 1 and 2 is bound to; null
// when the list or its window is missing.
const Entity2D* FindListEntity(ZelScriptProcessor& processor)
{
    const Interaction* interaction = GetInteractionParameter(processor);
    const PageControl* list = interaction != nullptr ? FindControlParameter(processor, *interaction, false) : nullptr;
    // Four misses end in the same null: no interaction, no such page, no such control, or a
    // control without a window. The list natives therefore test one pointer.
    return list != nullptr ? list->entity : nullptr;
}

// A script global as a number. A missing container or variable reads as 0, the same as a global
// set to 0.
int32_t GlobalInt(const char* name)
{
    const VariableContainer* globals = VariableContainer::GetInstance();
    const Variable* variable = globals != nullptr ? globals->Get(name) : nullptr;
    return variable != nullptr ? variable->GetNumber() : 0;
}

// ---- running ------------------------------------------------------------------------------

void IsInteractionActive(ZelScriptProcessor& processor)
{
    if (const Interaction* interaction = GetInteractionParameter(processor))
    {
        ReturnFlag(processor, interaction->IsRunning());
    }
}

void IsCurrentInteractionPage(ZelScriptProcessor& processor)
{
    if (const Interaction* interaction = GetInteractionParameter(processor))
    {
        const InteractionPage* current = interaction->GetCurrentPage();
        // A name that fits no page of the interaction is not an error: it just differs from the
        // current one and gives 0.
        ReturnFlag(processor, current != nullptr && current->name == TextAt(processor, 1));
    }
}

// Starts an interaction between two entities. The lookups are chained, so each runs only if the
// one before succeeded and the script is halted over the first failure alone. The null test on
// player covers them all, and nothing has been changed by then.
void StartInteraction(ZelScriptProcessor& processor)
{
    Interaction* interaction = GetInteractionParameter(processor);
    auto* first = interaction != nullptr
                      ? GetEntityOfKind<InteractionEntity>(processor, 1, EntityKind::Interaction)
                      : nullptr;
    auto* second =
        first != nullptr ? GetEntityOfKind<InteractionEntity>(processor, 2, EntityKind::Interaction) : nullptr;
    Player* player = second != nullptr ? GetPlayerToAct(processor) : nullptr;
    if (player == nullptr)
    {
        return;
    }
    first->SetInteraction(interaction);
    // Decides who starts the interaction: if the second entity is the player, its own state does
    // so on entry; for other entities it is started at the end of this native.
    if (second == player)
    {
        // The player's Interaction state starts the interaction as it is
        // entered, with the partner set here.
        player->SetInteractionEntity(first);
        player->ChangeState(player->FindState(InteractionEntity::InteractionStateName));
        // Falling through would switch the player's input off and start the interaction a second
        // time.
        return;
    }
    // Nothing in this native switches the input on again; a script does that with
    // SetPlayerControl.
    player->SetInputEnabled(false);
    // A global that is not defined reads as 0 too, so the player is then sent to idle. Any other
    // value skips the change, and the idle state is not entered anew.
    if (GlobalInt("playerInIdleState") == 0)
    {
        player->ChangeState(player->FindState(InteractionEntity::IdleStateName));
    }
    second->SetInteraction(interaction);
    // Comes last, when both entities already carry the interaction.
    interaction->Start(first, second, nullptr);
}

// Takes no handle: it stops whichever interaction is current and does nothing when there is none.
void StopInteraction(ZelScriptProcessor& /*processor*/)
{
    if (Interaction* interaction = Interaction::GetCurrent())
    {
        interaction->Stop(false);
    }
}

void UpdateInteraction(ZelScriptProcessor& processor)
{
    if (Interaction* interaction = GetInteractionParameter(processor))
    {
        const VariableContainer* globals = VariableContainer::GetInstance();
        // The step comes from a script global and not from a parameter. Without the container or
        // the global, the update still runs, with a step of 0.
        const Variable* timeStep = globals != nullptr ? globals->Get("timeStep") : nullptr;
        interaction->Update(timeStep != nullptr ? ZelScriptProcessor::GetFloatValue(*timeStep) : 0.0f);
    }
}

void SetInteractionUsed(ZelScriptProcessor& processor)
{
    if (Interaction* interaction = GetInteractionParameter(processor))
    {
        // 0 clears the mark that HasInteractionBeenUsed reads, any other number sets it.
        interaction->SetUsed(IntAt(processor, 1) != 0);
    }
}

void HasInteractionBeenUsed(ZelScriptProcessor& processor)
{
    if (const Interaction* interaction = GetInteractionParameter(processor))
    {
        ReturnFlag(processor, interaction->IsUsed());
    }
}

// ---- pages and controls ------------------------------------------------------------------

void SetInteractionPageEnable(ZelScriptProcessor& processor)
{
    // A const interaction is enough for a change, since GetPage hands out a page that can be
    // written to.
    const Interaction* interaction = GetInteractionParameter(processor);
    if (InteractionPage* page = interaction != nullptr ? FindPageParameter(processor, *interaction, true) : nullptr)
    {
        page->enabled = IntAt(processor, 2) != 0;
    }
}

void IsInteractionControlSelected(ZelScriptProcessor& processor)
{
    const Interaction* interaction = GetInteractionParameter(processor);
    if (interaction != nullptr)
    {
        const PageControl* control = FindControlParameter(processor, *interaction, false);
        ReturnFlag(processor, control != nullptr && control->selected);
    }
}

void SetInteractionControlVisible(ZelScriptProcessor& processor)
{
    Interaction* interaction = GetInteractionParameter(processor);
    if (PageControl* control = interaction != nullptr ? FindControlParameter(processor, *interaction, true) : nullptr)
    {
        // A control whose window is not built keeps the flag for when it is.
        interaction->SetControlVisible(control, IntAt(processor, 3) != 0);
    }
}

void GetInteractionPageSlotItem(ZelScriptProcessor& processor)
{
    const Interaction* interaction = GetInteractionParameter(processor);
    if (interaction == nullptr)
    {
        return;
    }
    const InteractionPage* page = nullptr;
    const PageControl* slot = FindControlParameter(processor, *interaction, false, &page);
    // Dereferencing page is sound here: FindControlParameter gives a slot only after it has found,
    // and stored, the page.
    const PageControl* item = slot != nullptr ? interaction->GetSlotItem(*page, *slot) : nullptr;
    // An item counts only while it has a window and that window is set to render. An item hidden
    // in the slot reads as an empty slot.
    const bool shown = item != nullptr && item->entity != nullptr && item->entity->GetRender();
    ReturnText(processor, shown ? item->name : String());
}

void GetInteractionPageListItemCount(ZelScriptProcessor& processor)
{
    const Entity2D* list = FindListEntity(processor);
    // A list whose window is missing counts as having no items.
    ReturnInt(processor, list != nullptr ? list->CountChildControls(StringListItemKind) : 0);
}

void GetInteractionPageListItem(ZelScriptProcessor& processor)
{
    const Entity2D* list = FindListEntity(processor);
    // Uses the same kind as GetInteractionPageListItemCount, so the index in parameter 3 and that
    // count refer to the same set of children.
    const auto* item =
        list != nullptr ? static_cast<const PageControl*>(list->GetChildControl(IntAt(processor, 3), StringListItemKind))
                        : nullptr;
    // A wrong name, a list without a window and an index without an item all give the empty text.
    ReturnText(processor, item != nullptr ? item->name : String());
}

// Writes no result: the script receives the empty text of the call's frame.
void SetInteractionGotoPage(ZelScriptProcessor& processor)
{
    const Interaction* interaction = GetInteractionParameter(processor);
    if (interaction == nullptr)
    {
        return;
    }
    const String label = TextAt(processor, 1);
    // The label picks one GotoPage command among those of the interaction, so scripts can redirect
    // one jump and leave the others alone.
    PageCommand* command = interaction->FindGotoPage(label);
    if (command == nullptr)
    {
        processor.Halt("SetInteractionGotoPage: interaction %s has no GotoPage labelled %s",
                       interaction->GetName().GetText(), label.GetText());
        return;
    }
    // Edits the interaction's own command in place, so the new target holds until it is set again.
    command->first = TextAt(processor, 2);
}

// Writes no result, as SetInteractionGotoPage.
void SetInteractionControlResourceName(ZelScriptProcessor& processor)
{
    const Interaction* interaction = GetInteractionParameter(processor);
    if (PageControl* control = interaction != nullptr ? FindControlParameter(processor, *interaction, true) : nullptr)
    {
        // Replaces only the stored name; this native makes no call that would load the resource.
        control->resourceName = TextAt(processor, 3);
    }
}

void IsStaticInteractionPageAcivated(ZelScriptProcessor& processor)
{
    if (const Interaction* interaction = GetInteractionParameter(processor))
    {
        // The name goes straight to the interaction and not through FindPageParameter, so an
        // unknown page causes no halt from here. RemoveStaticInteractionPage does the same.
        ReturnFlag(processor, interaction->IsStaticPageActivated(TextAt(processor, 1)));
    }
}

void RemoveStaticInteractionPage(ZelScriptProcessor& processor)
{
    if (Interaction* interaction = GetInteractionParameter(processor))
    {
        interaction->RemoveStaticPage(TextAt(processor, 1), false);
    }
}

// clang-format off
constexpr ZelScriptNativeDeclaration InteractionRuntimeRows[] = {
    {"IsInteractionActive",               &IsInteractionActive,               Int,  "i"},
    {"IsCurrentInteractionPage",          &IsCurrentInteractionPage,          Int,  "i s"},
    {"StartInteraction",                  &StartInteraction,                  None, "i i i"},
    {"StopInteraction",                   &StopInteraction,                   None, ""},
    {"UpdateInteraction",                 &UpdateInteraction,                 None, "i"},
    {"SetInteractionUsed",                &SetInteractionUsed,                None, "i i"},
    {"HasInteractionBeenUsed",            &HasInteractionBeenUsed,            Int,  "i"},
    {"SetInteractionPageEnable",          &SetInteractionPageEnable,          None, "i s i"},
    {"IsInteractionControlSelected",      &IsInteractionControlSelected,      Int,  "i s s"},
    {"SetInteractionControlVisible",      &SetInteractionControlVisible,      None, "i s s i"},
    {"GetInteractionPageSlotItem",        &GetInteractionPageSlotItem,        Text, "i s s"},
    {"GetInteractionPageListItemCount",   &GetInteractionPageListItemCount,   Int,  "i s s"},
    {"GetInteractionPageListItem",        &GetInteractionPageListItem,        Text, "i s s i"},
    {"SetInteractionGotoPage",            &SetInteractionGotoPage,            Text, "i s s"},
    {"SetInteractionControlResourceName", &SetInteractionControlResourceName, Text, "i s s s"},
    {"IsStaticInteractionPageAcivated",   &IsStaticInteractionPageAcivated,   Int,  "i s"},
    {"RemoveStaticInteractionPage",       &RemoveStaticInteractionPage,       None, "i s"},
};
// clang-format on

} // namespace

// Views a static table, so the span stays valid. The first column is the text that scripts call,
// and must stay as spelled. The Text results include two setters that write none, which their rows
// must keep for the script to receive the empty text.
std::span<const ZelScriptNativeDeclaration> GetInteractionRuntimeRows()
{
    return InteractionRuntimeRows;
}

} // namespace ScriptFunctions
} // namespace velmar
