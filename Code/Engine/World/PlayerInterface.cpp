// PlayerInterface: the shared window building of the HUD, the inventory and
// the radar (see PlayerInterface.h).
#include "World/PlayerInterface.h"

#include "Foundation/Engine/WorldManager.h"
#include "Foundation/LogFile.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/Interface/WindowList.h"
#include "World/World.h"

namespace velmar
{

// Builds, opens, closes and releases windows for the player's interface, and loads their scenes
// and finds their parts. A caller creates the window, loads a scene into it, looks up the parts by
// name and later releases it; opening and closing only touch the window list, not the reference.
// Failures here are logged under the caller's operation name and come back as null or false, so
// the caller has to release the window itself when a later step fails.
WindowEntity2D* CreateInterfaceWindow(const char* operation, const char* name)
{
    Entity2DContainer* entities = Entity2DContainer::GetInstance();
    Entity2D* made = nullptr;
    if (entities != nullptr && !entities->Exists(name))
    {
        made = entities->Create(name, "WindowEntity2D");
    }
    if (made == nullptr)
    {
        LogLine("Error: %s, couldn't create the window %s\r\n", operation, name);
        return nullptr;
    }
    auto* window = static_cast<WindowEntity2D*>(made);
    window->SetRenderIndividual(false);
    window->AddRef();
    return window;
}

void ReleaseInterfaceWindow(WindowEntity2D*& window)
{
    WindowEntity2D* held = window;
    // The caller's pointer is cleared before the release, so it never points at a window that the
    // release may destroy, and a second call does nothing.
    window = nullptr;
    if (held != nullptr && Entity2DContainer::GetInstance() != nullptr)
    {
        held->Release();
    }
}

void OpenInterfaceWindow(WindowEntity2D* window, bool immediate)
{
    if (WindowList* windows = WindowList::GetInstance())
    {
        windows->Close(window, true);
        windows->Open(window, immediate);
    }
}

void CloseInterfaceWindow(WindowEntity2D* window)
{
    if (WindowList* windows = WindowList::GetInstance())
    {
        windows->Close(window, false);
    }
}

bool LoadInterfaceScene(const char* operation, WindowEntity2D* window, const String& file, const String& block,
                        bool loadResources)
{
    WorldManager* stack = WorldManager::GetInstance();
    // A current world that is not a World gives null from the cast and is treated like no world at
    // all.
    auto* world = stack != nullptr ? dynamic_cast<World*>(stack->GetCurrentWorld()) : nullptr;
    if (world == nullptr)
    {
        LogLine("Error: %s, there is no running world to load %s from\r\n", operation, file.GetText());
        return false;
    }
    return world->LoadSceneGraph2D(window, file, block, loadResources);
}

Entity2D* FindInterfacePart(const char* operation, const char* name, uint32_t kind, const char* className)
{
    Entity2DContainer* entities = Entity2DContainer::GetInstance();
    Entity2D* part = entities != nullptr ? entities->Get(name) : nullptr;
    if (part == nullptr)
    {
        LogLine("Error: %s, there is no %s\r\n", operation, name);
        return nullptr;
    }
    // This test is what lets callers cast the result to the class they asked for with a plain
    // static_cast.
    if (!part->IsKind(kind))
    {
        LogLine("Error: %s, %s is not a %s\r\n", operation, name, className);
        return nullptr;
    }
    return part;
}

} // namespace velmar
