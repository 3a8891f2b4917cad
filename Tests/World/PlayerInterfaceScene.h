// PlayerInterfaceScene: the character scene (CharacterTestScene.h) with what
// the player's HUD, inventory and radar need: the 2D containers, the window
// list, a mouse the 2D entities read, the script system, and a running
// world on the world stack whose 2D scene-graph loader fills their windows.
//
// The scene files are written by the fixture: "hud" (the two HUD buttons),
// "inventory" (the sixteen parts, with a sprite "thumb" for thumbnails) and
// "radar" (a 160 x 160 background). AddInterfacePlayer makes a player whose
// definition names the HUD and inventory scenes. Frame runs the window list
// and then the 3D scene, as the world's frame does; Press marks keys as
// going down in the next frame only.
#pragma once

#include "World/CharacterTestScene.h"

#include "Foundation/Engine/WorldManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/WideString.h"
#include "Graphics/ImageFileWriters.h"
#include "Graphics/TextRenderer.h"
#include "Script/ZelScriptSystem.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TextRectEntity2D.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/Interface/WindowList.h"
#include "World/ScriptResourceReleasers.h"

#include <string>
#include <vector>

namespace velmar::test
{

inline std::u16string Wide(const WideString& text)
{
    return text.GetText() != nullptr ? std::u16string(text.GetText()) : std::u16string();
}

// One 2D entity block with its lines.
inline std::string Entity2DBlock(const char* cls, const char* name, const std::string& lines)
{
    return std::string("    ") + cls + " \"" + name + "\"\n    {\n" + lines + "    }\n";
}

// Where the inventory's parts sit in the window (x, y, width, height); the
// pixel test reads them back.
struct PartPlace
{
    const char* cls;
    const char* name;
    int x, y, width, height;
};

inline const std::vector<PartPlace>& InventoryParts()
{
    static const std::vector<PartPlace> parts = {
        {"DialogBoxEntity2D", "_InventoryObjectTabButton", 0, 0, 40, 16},
        {"TextEntity2D", "_InventoryObjectTabButtonText", 0, 0, 10, 10},
        {"DialogBoxEntity2D", "_InventoryInformationTabButton", 40, 0, 40, 16},
        {"TextEntity2D", "_InventoryInformationTabButtonText", 40, 0, 10, 10},
        {"DialogBoxEntity2D", "_InventoryCloseButton", 180, 0, 20, 16},
        {"DialogBoxEntity2D", "_InventoryObjectPanel", 0, 20, 200, 100},
        {"SpriteEntity2D", "_InventoryObjectThumbnail", 10, 30, 40, 40},
        {"TextRectEntity2D", "_InventoryObjectDescription", 60, 30, 130, 40},
        {"DialogBoxEntity2D", "_InventoryInformationPanel", 0, 20, 200, 100},
        {"TextRectEntity2D", "_InventoryInformationText", 10, 30, 180, 60},
        {"TextEntity2D", "_InventoryCurrentEntity", 80, 130, 10, 10},
        {"DialogBoxEntity2D", "_InventoryBackButton", 0, 130, 30, 16},
        {"DialogBoxEntity2D", "_InventoryNextButton", 170, 130, 30, 16},
        {"DialogBoxEntity2D", "_InventoryGiveButton", 0, 150, 30, 16},
        {"DialogBoxEntity2D", "_InventoryDropButton", 40, 150, 30, 16},
        {"DialogBoxEntity2D", "_InventoryDeleteButton", 80, 150, 30, 16},
    };
    return parts;
}

// The inventory's scene; skip leaves out that part, and retype gives it
// another class.
inline std::string InventoryScene(const char* skip = "", const char* retype = "")
{
    std::string text = "Sprite2D \"thumb\"\n{\n    Texture \"red\"\n}\nSceneGraph2D \"Inventory\"\n{\n";
    for (const PartPlace& part : InventoryParts())
    {
        if (std::string(part.name) == skip)
            continue;
        const char* cls = std::string(part.name) == retype ? "Entity2D" : part.cls;
        text += Entity2DBlock(cls, part.name,
                              "        Translation " + std::to_string(part.x) + " " + std::to_string(part.y) +
                                  "\n        Size " + std::to_string(part.width) + " " +
                                  std::to_string(part.height) + "\n");
    }
    return text + "}\n";
}

class PlayerInterfaceScene : public CharacterScene
{
protected:
    PlayerInterfaceScene()
    {
        RegisterScriptResourceReleasers(scripts);
        Entity2D::SetMouse(&mouse);
        worlds.Push(new World("w"));
        TestImage red{8, 8, std::vector<uint8_t>(8 * 8 * 4, 0xFF)};
        for (size_t i = 0; i < red.bgra.size(); i += 4)
            red.bgra[i] = red.bgra[i + 1] = 0; // blue and green off
        WriteBinary("Textures/red.tga", WriteTGA(red, false, false, false));
        WriteTextFile("SceneGraphs/inventory.txt", InventoryScene());
        WriteTextFile("SceneGraphs/hud.txt",
                      "SceneGraph2D \"InventoryButton\"\n{\n" +
                          Entity2DBlock("DialogBoxEntity2D", "_HUDInventoryButton",
                                        "        Translation 10 400\n        Size 40 40\n") +
                          "}\nSceneGraph2D \"ActionButton\"\n{\n" +
                          Entity2DBlock("DialogBoxEntity2D", "_HUDActionButton",
                                        "        Translation 60 400\n        Size 40 40\n") +
                          "}\n");
        WriteTextFile("SceneGraphs/radar.txt",
                      "SceneGraph2D \"Radar\"\n{\n" +
                          Entity2DBlock("SpriteEntity2D", "_RadarBackground", "        Size 160 160\n") + "}\n");
        SetQuitOnEscape(true);
    }

    ~PlayerInterfaceScene() override
    {
        Entity2D::SetMouse(nullptr);
        SetQuitOnEscape(true);
        scripts.ReleaseResources();
    }

    // A player whose definition names the given scenes.
    Player* AddInterfacePlayer(const Vector3& at = Vector3(), const char* hud = "hud",
                               const char* inventory = "inventory")
    {
        auto* player = static_cast<Player*>(entities.Create("player", "Player"));
        player->SetCollisionGeometry(Cylinder());
        EntityDefinition& definition = Definition(false);
        definition.GetData().SetName(DefinitionName::HUDSceneGraph2D, hud);
        definition.GetData().SetName(DefinitionName::InventorySceneGraph2D, inventory);
        player->SetDefinition(&definition);
        player->SetTranslation(at);
        scene->AddChild(player);
        return player;
    }

    // An entity for the inventory, of the category, with the texts and the
    // thumbnail.
    RenderableEntity* Item(const char* name, DefinitionCategory category, const char* thumbnail = "thumb")
    {
        auto* item = static_cast<RenderableEntity*>(entities.Create(name, "RenderableEntity"));
        EntityDefinition& definition = Definition(false);
        EntityDefinitionData& data = definition.GetData();
        data.SetCategory(category);
        data.SetName(DefinitionName::Thumbnail, thumbnail);
        data.SetText(DefinitionText::Description, "d", WideString((std::string(name) + " told").c_str()));
        data.SetText(DefinitionText::Description2, "d2", WideString((std::string(name) + " known").c_str()));
        item->SetDefinition(&definition);
        return item;
    }

    HeldKeys& Keys() { return input.Keys(); }
    void Press(int code) { pressedNext.push_back(code); }

    // The window list, then the scene; keys pressed for this frame only.
    void Frame(float dt = Dt)
    {
        Keyboard* keyboard = input.GetKeyboard();
        for (int code : pressedNext)
            keyboard->pressed[code] = 1;
        pressedNext.clear();
        windows.Update(dt);
        scene->Update(dt);
        for (uint8_t& key : keyboard->pressed)
            key = 0;
        mouse.leftPressed = false;
    }

    // A left click at the centre of the entity, in the next frame.
    void ClickOn(Entity2D* entity)
    {
        const AABB2& bounds = entity->GetBounds();
        mouse.x = bounds.centreX;
        mouse.y = bounds.centreY;
        mouse.leftPressed = true;
        mouse.leftHeld = true;
    }

    template <class T = Entity2D>
    T* Part(const char* name)
    {
        return static_cast<T*>(entities2D.Get(name));
    }

    ZelScriptSystem scripts;
    TextRenderer text;
    Sprite2DContainer sprites;
    DialogBoxDefinitionContainer boxDefinitions;
    Entity2DContainer entities2D;
    WindowList windows;
    WorldManager worlds{nullptr};
    Entity2DMouse mouse;
    std::vector<int> pressedNext;
};

} // namespace velmar::test
