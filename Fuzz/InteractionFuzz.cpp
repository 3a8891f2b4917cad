// Fuzz target: interaction files. The input is written as
// "Interactions/fuzz.txt" and read the way a world reads its interaction
// files, under the world's group, beside a layout "Page" of every control
// kind's element. Every interaction that loads is then run between two
// entities: started, given frames with Space, Enter, Backspace and Escape
// pressed and the mouse pressed, dragged and let go over its controls, and
// stopped. Afterwards nothing may be left running, no window listed and no
// page entity alive, and the group's release must give every interaction
// back.
#include "World/InteractionContainer.h"

#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Foundation/VariableContainer.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"
#include "Script/ZelScriptSystem.h"
#include "World/Entity.h"
#include "World/EntityContainer.h"
#include "World/Interaction.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/LayoutContainer.h"
#include "World/Interface/WindowList.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace velmar;

class FuzzKeys : public Keyboard
{
public:
    void Acquire(bool /*acquire*/) override {}
    void Update(float /*dt*/) override {}
};

class FuzzInput : public InputManager
{
public:
    FuzzInput() { Initialise(); }
    bool Initialise() override
    {
        keyboard = std::make_unique<FuzzKeys>();
        return true;
    }
    void Acquire(bool /*acquire*/) override {}
};

const char* const PageLayout = R"(Layout "Page"
{
    TextEntity2D "Title" { Size 100 20 }
    DialogBoxEntity2D "OptionBox"
    {
        Translation 0 30
        Size 100 20
        UpdateVisited
        UpdateSelected
        TextEntity2D "Option" { Size 100 20 }
    }
    DialogBoxEntity2D "Slot" { Translation 0 60 Size 40 20 }
    DialogBoxEntity2D "Slot2" { Translation 50 60 Size 40 20 }
    DialogBoxEntity2D "ItemBox"
    {
        Translation 0 90
        Size 40 20
        TextEntity2D "Item" { Size 40 20 }
    }
    SpriteEntity2D "Picture" { Translation 50 90 Size 40 20 }
    ListEntity2D "List"
    {
        Translation 0 120
        Size 100 60
        Capacity 2
        DialogBoxEntity2D "RowBox"
        {
            Size 100 20
            TextEntity2D "Row" { Size 100 20 }
        }
    }
    ProgressBarEntity2D "Bar" { Translation 0 190 Size 100 10 }
    ButtonEntity2D "Button" { Translation 0 210 Size 40 20 }
    DialogBoxEntity2D "Next" { Translation 0 240 Size 20 20 }
    DialogBoxEntity2D "Back" { Translation 30 240 Size 20 20 }
    DialogBoxEntity2D "Close" { Translation 60 240 Size 20 20 }
    DialogBoxEntity2D "Stop" { Translation 90 240 Size 20 20 }
    TextEntity2D "Maybe" { Optional }
}
)";

// The layout file with one statement a line, as the parser reads it.
std::string LayoutText()
{
    std::string text;
    for (const char* c = PageLayout; *c != '\0'; ++c)
    {
        if (*c == '{' || *c == '}')
        {
            text += '\n';
            text += *c;
            text += '\n';
        }
        else
        {
            text += *c;
        }
    }
    return text;
}

struct Containers
{
    explicit Containers(fuzz::FuzzFileSystem& files)
    {
        Interaction::RegisterScriptVariables();
        Entity2D::SetMouse(&mouse);
        const std::string layout = LayoutText();
        files.Write("Layouts/fuzz.txt", reinterpret_cast<const uint8_t*>(layout.data()), layout.size());
        if (!layouts.Load(String("fuzz")))
        {
            std::abort();
        }
        first = entities.Create(String("first"), String("Entity"));
        second = entities.Create(String("second"), String("Entity"));
        if (first == nullptr || second == nullptr)
        {
            std::abort();
        }
    }

    ResourceManager resources;
    VariableContainer globals;
    ZelScriptSystem scripts;
    EntityContainer entities;
    InteractionContainer interactions;
    Entity2DContainer entities2D;
    WindowList windows;
    LayoutContainer layouts;
    FuzzInput input;
    Entity2DMouse mouse;
    Entity* first = nullptr;
    Entity* second = nullptr;
};

void Frame(Containers& containers, Interaction& interaction, int key)
{
    Keyboard& keys = *containers.input.GetKeyboard();
    if (key != 0)
    {
        keys.pressed[key] = 1;
    }
    containers.windows.Update(1.0f / 60.0f);
    interaction.Update(1.0f / 60.0f);
    keys.pressed[key] = 0;
    containers.mouse.leftPressed = false;
}

void Run(Containers& containers, Interaction& interaction)
{
    interaction.Start(containers.first, containers.second, "");
    const int keys[] = {0, 0x39, 0, 0x1C, 0x0E, 0, 0x01, 0x39, 0x01};
    float y = 5.0f;
    for (int key : keys)
    {
        for (int settle = 0; settle < 8 && interaction.IsRunning(); ++settle)
        {
            Frame(containers, interaction, 0);
        }
        if (!interaction.IsRunning())
        {
            break;
        }
        // A press somewhere down the page, a drag to the right, a drop.
        containers.mouse.x = 10.0f;
        containers.mouse.y = y;
        containers.mouse.leftHeld = true;
        containers.mouse.leftPressed = true;
        Frame(containers, interaction, 0);
        containers.mouse.x = 60.0f;
        Frame(containers, interaction, 0);
        containers.mouse.leftHeld = false;
        Frame(containers, interaction, key);
        y += 30.0f;
    }
    interaction.Stop(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    static Containers containers(files);

    files.Write("Interactions/fuzz.txt", data, size);
    containers.interactions.SetGroup(String("fuzz"));
    containers.interactions.Load(String("fuzz"));
    containers.interactions.SetGroup(String());
    std::vector<Interaction*> loaded;
    for (const auto& entry : containers.interactions.GetResources())
    {
        loaded.push_back(entry.second);
    }
    for (Interaction* interaction : loaded)
    {
        Run(containers, *interaction);
        if (interaction->IsRunning() || Interaction::GetCurrent() != nullptr)
        {
            std::abort();
        }
    }
    // Let the fades finish, so the closed windows leave the list.
    for (int i = 0; i < 10; ++i)
    {
        containers.windows.Update(1.0f / 60.0f);
    }
    if (containers.windows.GetWindowCount() != 0 || containers.entities2D.GetCount() != 0 ||
        containers.first->GetReferenceCount() != 1 || containers.second->GetReferenceCount() != 1)
    {
        std::abort();
    }
    containers.interactions.ReleaseGroup(String("fuzz"));
    if (containers.interactions.GetCount() != 0)
    {
        std::abort();
    }
    files.Clear();
    return 0;
}
