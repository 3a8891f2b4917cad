// SaveGameContainer: every save game the scripts have made, by name, and the
// list of save games found on disk.
//
// One instance, a member of the world stack, so save games outlive world
// changes; its current group is never set, so no world's release takes a
// save game with it. Save games are made plainly (no creators).
//
// ListSaveGames fills the name list from the ".txt" files of a folder below
// "SaveGames/" (the name without folder or extension, its case kept); the
// folder is confined as save-game names are.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/SaveGame.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <vector>

namespace velmar
{

class SaveGameContainer : public MapContainer_DefaultCreate<SaveGame>, public Singleton<SaveGameContainer>
{
public:
    SaveGameContainer();
    ~SaveGameContainer() override;

    // Replaces the name list with the save games in "SaveGames/" + folder +
    // "/"; an empty folder lists "SaveGames/" itself. A folder that cannot be
    // listed, or one that would leave "SaveGames/" (logged), leaves the list
    // empty.
    void ListSaveGames(const String& folder);
    const std::vector<String>& GetSaveGameNames() const { return names; }

private:
    std::vector<String> names;
};

} // namespace velmar
