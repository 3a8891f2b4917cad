// PlayerInterface: what the player's HUD, inventory and radar share in
// building their windows.
//
// Each of them fills a window of its own from a 2D scene graph of the
// running world (the top of the world stack) and then looks up the entities
// it drives by name, each required to be of one class. The window is made
// through the 2D entity container with RenderIndividual off (a window draws
// only its children) and the caller keeps one counted reference of its own
// on it: the container's reference goes with the world's resource group, and
// the caller's pointer must outlive that. ReleaseInterfaceWindow gives the
// caller's reference back; once the container itself is gone (shutdown),
// the window went with it and nothing is given back.
//
//     WindowEntity2D* window = CreateInterfaceWindow("Radar::Create()", "_Radar");
//     if (window == nullptr || !LoadInterfaceScene(window, file, String(), true)) ...
//     Entity2D* background = FindInterfacePart("Radar::Create()", "_RadarBackground",
//                                              Entity2DKind::Sprite, "SpriteEntity2D");
#pragma once

#include "Foundation/String.h"

#include <cstdint>

namespace velmar
{

class Entity2D;
class WindowEntity2D;

// The window, with the caller's reference; null after "Error: <operation>,
// couldn't create the window <name>" when the name is taken or there is no
// container.
WindowEntity2D* CreateInterfaceWindow(const char* operation, const char* name);
// Gives the caller's reference back and clears the pointer.
void ReleaseInterfaceWindow(WindowEntity2D*& window);
// Puts the window in the window list afresh, shown at once or fading in: a
// window still there (fading out, say) is taken out at once first, so the
// list never holds it twice. Nothing without a window list.
void OpenInterfaceWindow(WindowEntity2D* window, bool immediate);
// Fades the window out of the window list; nothing when it is not there.
void CloseInterfaceWindow(WindowEntity2D* window);
// World::LoadSceneGraph2D into the window for the running world; false when
// no world runs (logged) or the loader failed (it logged why).
bool LoadInterfaceScene(const char* operation, WindowEntity2D* window, const String& file, const String& block,
                        bool loadResources);
// The 2D entity of that name when it has every bit of kind; otherwise null
// after "Error: <operation>, there is no <name>" or "Error: <operation>,
// <name> is not a <className>".
Entity2D* FindInterfacePart(const char* operation, const char* name, uint32_t kind, const char* className);

} // namespace velmar
