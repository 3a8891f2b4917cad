// InteractionContainer: every loaded interaction, by name.
//
// One instance, created by the engine at start-up and deleted at shutdown.
// Interactions are created in the current resource group, which the world
// loader sets to the world's name, so a world's interactions go with it.
// Load reads one interaction file (its format is in Interaction.h);
// interactions read before a failing line of the same file stay.
//
// File format ("Interactions/" + name + ".txt", the definition-file parser):
//     // comment
//     Interaction "Greeting"
//     {
//         Page "Hello" "OneOptionLayout"
//         { ... }
//     }
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/Interaction.h"

namespace velmar
{

class InteractionContainer : public MapContainer_DefaultCreate<Interaction>, public Singleton<InteractionContainer>
{
public:
    InteractionContainer();
    ~InteractionContainer() override;

    // True when every line of "Interactions/" + name + ".txt" was read;
    // false, after a logged error, when the file cannot be parsed or at the
    // first bad top-level line.
    bool Load(const String& name);
    // Stops every running interaction, in name order, at once.
    void StopAll();
};

} // namespace velmar
