// WorldManager: the stack's main loop and its requests. See WorldManager.h.
#include "Foundation/Engine/WorldManager.h"

#include "Foundation/Engine/CodeSection.h"
#include "Foundation/Engine/EngineSettings.h"

namespace velmar
{

WorldManager::WorldManager(WorldFactory worldFactory) : factory(worldFactory)
{
}

WorldManager::~WorldManager()
{
    // Top first, so a suspended world outlives the worlds that ran above it.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    {
        delete *it;
    }
    stack.clear();
}

void WorldManager::Push(CodeSection* world)
{
    if (world != nullptr)
    {
        stack.push_back(world);
    }
}

void WorldManager::Run()
{
    nextWorld = SettingWorld;
    for (;;)
    {
        if (!returnRequested)
        {
            CodeSection* world = factory != nullptr ? factory(nextWorld) : nullptr;
            if (world == nullptr)
            {
                break;
            }
            stack.push_back(world);
        }
        else if (stack.empty())
        {
            // The last world returned while a load was pending: the return
            // wins, and there is nothing below to resume.
            break;
        }

        CodeSection* top = stack.back();
        // Both requests are cleared before the world's loop, so whatever is set afterwards was
        // asked for during this run; the resumed flag takes the old return request before it is
        // cleared.
        nextWorld = "";
        top->SetResumed(returnRequested);
        returnRequested = false;

        top->Run();

        // A suspended world fails this test and stays: if "town" asks for "cave" without unload,
        // "cave" is pushed above it, and when "cave" returns it is deleted here and "town" runs
        // again as resumed.
        if (top->GetUnload() || returnRequested)
        {
            stack.pop_back();
            delete top;
        }
        if (quitRequested)
        {
            break;
        }
        // Ends the loop when there is neither a name to make a world from nor a return with a
        // world below to resume.
        if (nextWorld.IsEmpty() && !(returnRequested && !stack.empty()))
        {
            break;
        }
    }
    ReleaseAll();
}

void WorldManager::ReleaseAll()
{
    while (!stack.empty())
    {
        CodeSection* world = stack.back();
        // Popped before its release, so GetCurrentWorld no longer gives the world that is being
        // torn down.
        stack.pop_back();
        world->SetUnload(true);
        world->Release();
        delete world;
    }
}

void WorldManager::RequestWorld(const String& name, bool unload)
{
    nextWorld = name;
    unloadCurrent = unload;
}

void WorldManager::RequestReturn()
{
    returnRequested = true;
    if (CodeSection* top = GetCurrentWorld())
    {
        top->SetUnload(true);
        top->SetStop(true);
    }
}

CodeSection* WorldManager::ApplyWorldRequest()
{
    CodeSection* top = GetCurrentWorld();
    if (nextWorld.IsEmpty() || top == nullptr)
    {
        return nullptr;
    }
    // The name stays pending here, since Run reads it after the stopped loop to make the next
    // world.
    top->SetUnload(unloadCurrent);
    top->SetStop(true);
    return top;
}

} // namespace velmar
