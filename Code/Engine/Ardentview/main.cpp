// Entry point of the Quillon Player.
//
// The command line is the program's arguments joined by single blanks (the
// engine reads it whole: only the exact text "--no_log_file" turns the run
// log off). A failed start-up has already logged why and ends with exit
// code 1; otherwise the window gets its icons (the built-in ones, or the
// files the settings name), the world stack runs until the last world ends,
// the engine shuts down, and the program ends with 0.
#include "Foundation/Engine/Engine.h"
#include "Foundation/Engine/EngineSettings.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/String.h"
#include "Platform/PCWindowManager.h"

namespace
{

velmar::String JoinArguments(int argc, char** argv)
{
    velmar::String line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
        {
            line.Append(' ');
        }
        line.Append(argv[i]);
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace velmar;

    if (!Engine::Create(JoinArguments(argc, argv)))
    {
        Engine::Destroy();
        return 1;
    }
    if (PCWindowManager* window = PCWindowManager::GetPCInstance())
    {
        window->SetIcons(SettingBigIcon, SettingSmallIcon);
    }
    WorldManager::GetInstance()->Run();
    Engine::Destroy();
    return 0;
}
