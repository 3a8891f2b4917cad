// InteractionContainer: reading interaction files (see
// InteractionContainer.h).
#include "World/InteractionContainer.h"

#include "Foundation/LogFile.h"
#include "World/NamedBlockFile.h"

namespace velmar
{

InteractionContainer::InteractionContainer() = default;

InteractionContainer::~InteractionContainer()
{
    // Emptied while this object is still whole, as the singleton pointer
    // must be while an interaction is deleted.
    DeleteAll();
}

// The name "Harbour" reads "Interactions/Harbour.txt". NamedBlockFile does the reading; it gets
// the block keyword "Interaction" and two callbacks that work on this container.
bool InteractionContainer::Load(const String& name)
{
    const String path = String("Interactions/") + name + ".txt";
    LogLine("Loading interaction file %s\r\n", path.GetText());

    // The second callback holds path by reference, so file must not be kept beyond this call.
    const NamedBlockFile file{"InteractionContainer", "Interaction",
                              [this](const String& interactionName) { return Exists(interactionName); },
                              [this, &path](const String& interactionName, const ScriptNode& line) {
                                  Interaction* interaction = Create(interactionName, String());
                                  if (interaction == nullptr)
                                  {
                                      return false;
                                  }
                                  if (!interaction->Load(path, line))
                                  {
                                      // Gives back the reference from Create, so that an
                                      // interaction whose Load answers false does not stay
                                      // registered under its name.
                                      Release(interaction);
                                      return false;
                                  }
                                  return true;
                              }};
    return file.Read(path);
}

void InteractionContainer::StopAll()
{
    for (const auto& entry : GetResources())
    {
        // Passing true tells Stop that the Player's side is already handled, so it does not end
        // the Player's Interaction state; the caller has to see to that.
        entry.second->Stop(true);
    }
}

} // namespace velmar
