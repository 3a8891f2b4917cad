// SaveGameContainer: listing the save games on disk. See SaveGameContainer.h.
#include "Foundation/SaveGameContainer.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"

namespace velmar
{

// Turns a folder below "SaveGames/" into bare save-game names: the folder name is checked, the
// file manager lists it, and each path ending in ".txt" is cut down to the part between folder and
// extension.
SaveGameContainer::SaveGameContainer() = default;

SaveGameContainer::~SaveGameContainer() = default;

void SaveGameContainer::ListSaveGames(const String& folder)
{
    // Cleared before the first check, so an early return cannot leave the names of a previously
    // listed folder.
    names.clear();
    if (!folder.IsEmpty() && !PCFileManager::IsRelativeName(folder.GetText()))
    {
        LogLine("Error: SaveGameContainer::ListSaveGames(), illegal folder %s\r\n", folder.GetText());
        return;
    }
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr)
    {
        return;
    }
    String listed("SaveGames/");
    if (!folder.IsEmpty())
    {
        listed.Append(folder.GetText());
        listed.Append("/");
    }

    std::vector<FolderEntry> entries;
    if (!files->ListFolder(entries, listed.GetText(), false))
    {
        return;
    }
    // Every entry's path starts with the listed folder path, its separators
    // made '/', which keeps its length.
    const uint32_t prefix = listed.Length();
    for (const FolderEntry& entry : entries)
    {
        const uint32_t length = entry.path.Length();
        // The length test must come first: lengths are unsigned, so the subtractions would wrap on
        // a shorter path.
        if (length < prefix + 4 || ToLowerCase(entry.path.Substring(length - 4).GetText()) != ".txt")
        {
            continue;
        }
        // For "SaveGames/Player1/Slot1.txt" prefix is 18 and length 27, so 5 characters from 18 on
        // give "Slot1".
        names.push_back(entry.path.Substring(prefix, static_cast<int>(length - prefix - 4)));
    }
}

} // namespace velmar
