// Fuzz target: save games. The input is written as "SaveGames/fuzz.txt" and
// read as a script's LoadGame reads it. Whatever loads must also survive the
// way back: saved, read again and saved again, the file must come out the
// same both times (the first save may normalise, say, a float's digits; the
// second has nothing left to change).
#include "Foundation/ResourceManager.h"
#include "Foundation/SaveGame.h"
#include "Foundation/SaveGameContainer.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string ReadWhole(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmar;
    static fuzz::FuzzFileSystem files;
    files.Write("SaveGames/fuzz.txt", data, size);
    {
        ResourceManager registry;
        SaveGameContainer saves;
        SaveGame* first = saves.Create("fuzz", "");
        if (first != nullptr && first->Load() && first->Save())
        {
            const std::string once = ReadWhole("SaveGames/fuzz.txt");
            SaveGame* second = saves.Create("fuzz2", "");
            std::filesystem::copy_file("SaveGames/fuzz.txt", "SaveGames/fuzz2.txt");
            if (second == nullptr || !second->Load() || !second->Save() ||
                ReadWhole("SaveGames/fuzz2.txt") != once ||
                second->GetVariables().GetCount() != first->GetVariables().GetCount())
            {
                std::fprintf(stderr, "a saved game does not read back as it was saved:\n%s\n", once.c_str());
                std::abort();
            }
        }
    }
    files.Clear();
    return 0;
}
