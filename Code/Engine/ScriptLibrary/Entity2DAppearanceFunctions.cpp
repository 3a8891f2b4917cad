// Entity2DAppearanceFunctions: the entity-2D family's colour, transparency,
// alignment, drawing-flag, text, number, mouse, sprite, dialog-box and
// text-width natives (see Entity2DFunctions.h).
//
// Materials for sprites. SetSprite2DProperties shows a texture through a
// copy of "+2DTextureVertexColourAlpha" holding that texture in one stage
// addressed with clamp. A copy of that base with that one texture, clamped
// already, is shared rather than made again, so a script that sets a
// sprite's properties every frame does not fill the material container; a
// copy that it makes keeps its creation reference and goes with the
// current resource group.
#include "ScriptLibrary/Entity2DFunctionSupport.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/Colour.h"
#include "Foundation/NumericConversion.h"
#include "Foundation/PrintfFormat.h"
#include "Foundation/ResourceType.h"
#include "Foundation/String.h"
#include "Foundation/Variable.h"
#include "Foundation/WideString.h"
#include "Graphics/Font.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/TextRenderer.h"
#include "Graphics/Texture.h"
#include "Platform/InputManager.h"
#include "Platform/Mouse.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/StateEntityNatives.h"
#include "World/Interface/DialogBoxDefinition.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/NumericEntity2D.h"
#include "World/Interface/Sprite2D.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TextEntity2D.h"

#include <cstdint>
#include <string_view>

namespace velmar
{
namespace ScriptFunctions
{

using namespace NativeArguments;
namespace
{

// Gives scripts control over how 2D entities look and lets them build the sprites, dialog-box
// definitions and texts those entities show. A handler typically resolves its handle parameter,
// which halts the processor and yields null on a bad handle, then reads the remaining arguments by
// position and calls one setter or writes one result. Handlers that create a resource do their
// checks before the creation, so a halt on a bad argument leaves nothing half made. The table at
// the end binds each handler to its script name, result kind and parameter pattern, and the
// positions read in a handler must agree with that pattern.
constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;
constexpr VariableType None = VariableType::Undefined;

// Serves three ends: the material that sprite copies are made from, the name prefix by which those
// copies are found again, and the material name of a dialog-box look whose own is empty.
const char* const SpriteMaterialBase = "+2DTextureVertexColourAlpha";

// The caller's variable of parameter k := value, converted to its own kind.
void WriteOut(ZelScriptProcessor& processor, int32_t k, float value)
{
    // This is the caller's own variable, not a copy, so the write is seen by the script once the
    // native returns. Passing the variable's present kind back to SetFloat keeps that kind as it
    // was.
    Variable& variable = processor.GetParameter(k);
    variable.SetFloat(variable.GetKind(), value);
}

// ---- colour and transparency -----------------------------------------------------------

void SetEntity2DColour(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        entity->SetColour(Colour(FloatAt(processor, 1), FloatAt(processor, 2),
                                 FloatAt(processor, 3), FloatAt(processor, 4)));
    }
}

// An int variable receives the component truncated toward zero.
void GetEntity2DColour(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        const Colour colour = entity->GetColour();
        WriteOut(processor, 1, colour.r);
        WriteOut(processor, 2, colour.g);
        WriteOut(processor, 3, colour.b);
        WriteOut(processor, 4, colour.a);
    }
}

void SetEntity2DRGB(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // Alpha is read from the entity and handed back with the new red, green and blue, so a
        // script can tint an entity without disturbing a fade.
        entity->SetColour(Colour(FloatAt(processor, 1), FloatAt(processor, 2),
                                 FloatAt(processor, 3), entity->GetColour().a));
    }
}

void GetEntity2DRGB(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // The colour is fetched once, so the three components written out belong to the same
        // reading.
        const Colour colour = entity->GetColour();
        WriteOut(processor, 1, colour.r);
        WriteOut(processor, 2, colour.g);
        WriteOut(processor, 3, colour.b);
    }
}

void SetEntity2DAlpha(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // The setter takes a whole colour, so the present one is copied, its alpha replaced and
        // the result set again; red, green and blue go back as they were read.
        Colour colour = entity->GetColour();
        // No clamp is applied here, so a script's 1.5 is handed to SetColour as 1.5.
        colour.a = FloatAt(processor, 1);
        entity->SetColour(colour);
    }
}

void GetEntity2DAlpha(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        ReturnFloat(processor, entity->GetColour().a);
    }
}

// The entity's own setter clamps to 0..1.
void SetEntity2DTransparency(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        entity->SetTransparency(FloatAt(processor, 1));
    }
}

void GetEntity2DTransparency(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        ReturnFloat(processor, entity->GetTransparency());
    }
}

// ---- alignment and drawing flags ----------------------------------------------------------

void SetEntity2DAlignment(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // The two ints go on as x alignment, then y alignment, with no range check at this level.
        entity->SetAlignment(IntAt(processor, 1), IntAt(processor, 2));
    }
}

// The int and flag getters of one setting: read (entity) as the result.
template <class Read>
void ReturnIntSetting(ZelScriptProcessor& processor, Read read)
{
    // The one lookup for the int getters below. The reader runs only on an entity that was found,
    // so the lambdas can take a reference and need no null test; after a halt no result is
    // written.
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        ReturnInt(processor, read(*entity));
    }
}

void GetEntity2DXAlignment(ZelScriptProcessor& processor)
{
    ReturnIntSetting(processor, [](const Entity2D& entity) -> int32_t { return entity.GetXAlignment(); });
}

void GetEntity2DYAlignment(ZelScriptProcessor& processor)
{
    ReturnIntSetting(processor, [](const Entity2D& entity) -> int32_t { return entity.GetYAlignment(); });
}

void GetEntity2DRender(ZelScriptProcessor& processor)
{
    // Scripts have no bool kind in these rows, so a flag goes out as the int 1 or 0; the same
    // holds for the other two flag readers below.
    ReturnIntSetting(processor, [](const Entity2D& entity) -> int32_t { return entity.GetRender() ? 1 : 0; });
}

void GetEntity2DRenderIndividual(ZelScriptProcessor& processor)
{
    ReturnIntSetting(processor, [](const Entity2D& entity) -> int32_t { return entity.GetRenderIndividual() ? 1 : 0; });
}

void IsMouseOverEntity2D(ZelScriptProcessor& processor)
{
    ReturnIntSetting(processor, [](const Entity2D& entity) -> int32_t { return entity.IsMouseOver() ? 1 : 0; });
}

void SetEntity2DRender(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // Any nonzero int turns the flag on, so -1 counts as true just as 1 does. The other flag
        // setters in this table read their argument the same way.
        entity->SetRender(IntAt(processor, 1) != 0);
    }
}

void SetEntity2DRenderIndividual(ZelScriptProcessor& processor)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        entity->SetRenderIndividual(IntAt(processor, 1) != 0);
    }
}

// ---- texts and numbers --------------------------------------------------------------------

void SetTextEntity2DText(ZelScriptProcessor& processor)
{
    if (auto* text = GetEntity2DOfKind<TextEntity2D>(processor, 0, Entity2DKind::Text))
    {
        // Script strings are narrow while the entity takes wide text, so the conversion is done
        // here, before the setter.
        text->SetText(WideString(TextAt(processor, 1).GetText()));
    }
}

// The format becomes a printf format for the entity's value, so it goes
// through the one check of such formats first: one that asks for anything
// but a single value (several conversions, "%n", "*", a huge width) halts.
void SetNumericEntity2DFormat(ZelScriptProcessor& processor)
{
    // The numeric bit is enough here, as the setter belongs to the common numeric class; integer
    // and float entities need telling apart only when a value is set.
    auto* numeric = GetEntity2DOfKind<NumericEntity2D>(processor, 0, Entity2DKind::Numeric);
    if (numeric == nullptr)
    {
        return;
    }
    // Kept in a local because it is used three times: for the check, for the halt message and for
    // the setter.
    const String format = TextAt(processor, 1);
    PrintfValue wanted = PrintfValue::Nothing;
    if (!InspectPrintfFormat(format.GetText(), wanted))
    {
        // The halt comes before SetFormat, so an entity whose new format is refused keeps the one
        // it had.
        processor.Halt("SetNumericEntity2DFormat: \"%s\" is not a format of one value for %s", format.GetText(),
                       numeric->GetName().GetText());
        return;
    }
    numeric->SetFormat(format);
}

// A handle that names no font, 0 included, leaves the entity without one.
void SetTextEntity2DFont(ZelScriptProcessor& processor)
{
    if (auto* text = GetEntity2DOfKind<TextEntity2D>(processor, 0, Entity2DKind::Text))
    {
        text->SetFont(FindObjectParameter<Font>(processor, 1, ResourceType::Font));
    }
}

void SetNumericEntity2DValue(ZelScriptProcessor& processor)
{
    // Fetched as the base class on purpose: the numeric bit alone does not say whether the entity
    // holds an int or a float. The casts below are valid only after the matching kind test.
    Entity2D* entity = GetEntity2DOfKind<Entity2D>(processor, 0, Entity2DKind::Numeric);
    if (entity == nullptr)
    {
        return;
    }
    const float value = FloatAt(processor, 1);
    // An entity that is numeric but neither of these two kinds falls through both tests and is
    // left unchanged, without a halt.
    if (entity->IsKind(Entity2DKind::Integer))
    {
        // The row declares the value as a float for both kinds, so an integer entity loses the
        // fraction here: 3.9 is stored as 3, not 4.
        static_cast<IntegerEntity2D*>(entity)->SetValue(FloatToIntTruncate(value));
    }
    else if (entity->IsKind(Entity2DKind::Float))
    {
        static_cast<FloatEntity2D*>(entity)->SetValue(value);
    }
}

void SetTextEntity2DShadow(ZelScriptProcessor& processor)
{
    if (auto* text = GetEntity2DOfKind<TextEntity2D>(processor, 0, Entity2DKind::Text))
    {
        text->SetShadow(IntAt(processor, 1) != 0);
    }
}

// ---- the mouse ------------------------------------------------------------------------------

// The button of the input manager's mouse as it was polled this frame.
constexpr int LeftButton = 0;
constexpr int RightButton = 1;

bool IsButtonHeld(int button)
{
    const Mouse* mouse = InputManager::CurrentMouse();
    // With no current mouse the button counts as up, so the script reads 0 instead of being
    // halted. The null test must stay first, as the call after it goes through the pointer.
    return mouse != nullptr && mouse->IsButtonDown(button);
}

bool WasButtonPressed(int button)
{
    const Mouse* mouse = InputManager::CurrentMouse();
    // Asks the mouse for a press rather than for the held state, with the same answer of false
    // when there is no mouse.
    return mouse != nullptr && mouse->WasButtonPressed(button);
}

// 1 while the cursor is over the entity and the button is as asked.
void ReturnButtonOver(ZelScriptProcessor& processor, bool button)
{
    if (Entity2D* entity = GetEntity2DParameter(processor, 0))
    {
        // The button state was worked out by the caller before the entity lookup, so a bad handle
        // halts whether or not the button is down. Both conditions must hold: a button held while
        // the cursor is elsewhere gives 0.
        ReturnFlag(processor, entity->IsMouseOver() && button);
    }
}

void IsEntity2DLeftMouseHeld(ZelScriptProcessor& processor)
{
    ReturnButtonOver(processor, IsButtonHeld(LeftButton));
}

void IsEntity2DRightMouseHeld(ZelScriptProcessor& processor)
{
    ReturnButtonOver(processor, IsButtonHeld(RightButton));
}

void WasEntity2DLeftMousePressed(ZelScriptProcessor& processor)
{
    ReturnButtonOver(processor, WasButtonPressed(LeftButton));
}

void WasEntity2DRightMousePressed(ZelScriptProcessor& processor)
{
    ReturnButtonOver(processor, WasButtonPressed(RightButton));
}

// ---- sprites ----------------------------------------------------------------------------------

void CreateSprite2D(ZelScriptProcessor& processor)
{
    const String name = TextAt(processor, 0);
    Sprite2DContainer* sprites = Sprite2DContainer::GetInstance();
    // Tested first because both the duplicate test and the creation go through the container.
    if (sprites == nullptr)
    {
        processor.Halt("CreateSprite2D: there is no sprite container to create %s in", name.GetText());
        return;
    }
    // A duplicate name is caught before Create so that the script gets a message saying so, and so
    // that the existing sprite is not touched or handed out as if it were new.
    if (sprites->Exists(name))
    {
        processor.Halt("CreateSprite2D: a sprite named %s already exists", name.GetText());
        return;
    }
    Sprite2D* sprite = sprites->Create(name, String());
    if (sprite == nullptr)
    {
        processor.Halt("CreateSprite2D: couldn't create %s", name.GetText());
        return;
    }
    // Set only on this path, where a script receives the handle of a sprite it made. GetSprite2D
    // also hands out handles but leaves the flag alone, so looking a sprite up does not mark it.
    sprite->scriptReference = true;
    ReturnInt(processor, sprite->GetHandle());
}

void ReleaseSprite2D(ZelScriptProcessor& processor)
{
    // The handle is resolved before the container is looked at, so a bad handle halts even without
    // a container. A good handle with no container simply does nothing.
    auto* sprite = GetObjectParameter<Sprite2D>(processor, 0, ResourceType::Sprite2D);
    Sprite2DContainer* sprites = Sprite2DContainer::GetInstance();
    // As for 2D entities: a sprite that a sprite entity still shows leaves
    // the group, so that the group's release does not take the entity's
    // reference.
    if (sprite != nullptr && sprites != nullptr)
    {
        // The last argument marks sprites whose reference a script may not give back. The default
        // sprite is tested by pointer as well as by name, so it stays protected even if its name
        // lacks the engine prefix.
        ReleaseScriptEntity("ReleaseSprite2D", *sprites, *sprite,
                            IsEngineName(sprite->GetName()) || sprite == sprites->GetDefaultSprite());
    }
}

// A clamped copy of the sprite base holding only the texture, with one
// more reference; null when there is none.
MaterialResource* FindSpriteMaterial(MaterialContainer& materials, Texture* texture)
{
    // A view lets each name be compared by prefix without building a new string per material.
    const std::string_view base = SpriteMaterialBase;
    // This walks the container's materials until one fits, and SetSprite2DProperties may do it
    // twice per call, so its cost grows with the number of materials loaded.
    for (const auto& entry : materials.GetResources())
    {
        MaterialResource* material = entry.second;
        // The tests run left to right and stop at the first that rejects. The prefix must match
        // and the name must be longer than it, so the 27-character base itself is passed over
        // while the same name with a suffix goes on. The texture count is tested before texture 0
        // is asked for, so a material without textures is never indexed. A name shorter than the
        // base is simply compared whole and rejected.
        if (std::string_view(entry.first.GetText()).substr(0, base.size()) != base ||
            entry.first.Length() == base.size() || material->GetResourceType() != ResourceType::StaticMaterial ||
            material->GetTextureCount() != 1 || material->GetTexture(0) != texture)
        {
            continue;
        }
        // Filled in by GetAddressModes for stage 0, the only stage a candidate can have at this
        // point.
        int u = 0;
        int v = 0;
        int w = 0;
        material->GetAddressModes(0, u, v, w);
        // All three axes must have the sprite mode. A material that differs on even one is not
        // reused, because the sprite would then be drawn with other addressing than a fresh copy
        // gives it.
        if (u == SpriteAddressMode && v == SpriteAddressMode && w == SpriteAddressMode)
        {
            // The reference is taken before the pointer leaves this function, and the caller owes
            // exactly one Release for it. SpriteMaterial passes that duty on through its shared
            // flag.
            materials.AddReference(material);
            return material;
        }
    }
    return nullptr;
}

// The sprite material of the texture: a shared one (made true, its extra
// reference for the caller to give back once the sprite holds its own), or
// a new copy whose creation reference stays with the current group.
Material* SpriteMaterial(MaterialContainer& materials, Texture* texture, bool& shared)
{
    // Cleared at the start so that the flag is right on both paths, whatever the caller had in it.
    shared = false;
    if (MaterialResource* found = FindSpriteMaterial(materials, texture))
    {
        shared = true;
        return found;
    }
    // Reached only when no fitting material exists. The flag stays false, which tells the caller
    // not to release what it gets.
    return CopySpriteMaterial(materials, String(SpriteMaterialBase), texture);
}

void SetSprite2DProperties(ZelScriptProcessor& processor)
{
    auto* sprite = GetObjectParameter<Sprite2D>(processor, 0, ResourceType::Sprite2D);
    // The texture is looked up only if the sprite was found, so one call cannot halt twice. A null
    // texture therefore stands for either failure, and the single test below covers both.
    auto* texture = sprite != nullptr ? GetObjectParameter<Texture>(processor, 1, ResourceType::Texture) : nullptr;
    if (texture == nullptr)
    {
        return;
    }
    Texture* highlightTexture = nullptr;
    // Handle 0 means no highlight and is accepted. Any other value must name a texture, or the
    // native halts; this happens before a material is searched for or copied, so the sprite keeps
    // its old properties.
    if (IntAt(processor, 2) != 0)
    {
        highlightTexture = GetObjectParameter<Texture>(processor, 2, ResourceType::Texture);
        if (highlightTexture == nullptr)
        {
            return;
        }
    }
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (materials == nullptr)
    {
        processor.Halt("SetSprite2DProperties: there is no material container for %s", sprite->GetName().GetText());
        return;
    }
    // One flag per material, because the two can differ: the main texture may already have a
    // shared copy while the highlight needs a new one.
    bool materialShared = false;
    bool highlightShared = false;
    Material* material = SpriteMaterial(*materials, texture, materialShared);
    // The main material is settled first. If both handles name the same texture and no copy
    // existed, the first call makes it and this one can find it again, so the two looks share one
    // material and only the highlight is released below.
    Material* highlight =
        highlightTexture != nullptr ? SpriteMaterial(*materials, highlightTexture, highlightShared) : nullptr;
    // Parameters 3 to 6 are passed in script order, matching the four floats that end the row's
    // pattern.
    sprite->SetProperties(material, highlight, FloatAt(processor, 3), FloatAt(processor, 4),
                          FloatAt(processor, 5), FloatAt(processor, 6));
    // Must come after SetProperties. Until the sprite has taken the material, the extra reference
    // is what this function holds it by; giving it back earlier could let the material go while it
    // is still needed.
    if (materialShared)
    {
        materials->Release(material);
    }
    if (highlightShared)
    {
        materials->Release(highlight);
    }
}

// A handle that names no sprite, 0 included, leaves the entity without one.
void SetSpriteEntity2DSprite(ZelScriptProcessor& processor)
{
    if (auto* entity = GetEntity2DOfKind<SpriteEntity2D>(processor, 0, Entity2DKind::Sprite))
    {
        entity->SetSprite(FindObjectParameter<Sprite2D>(processor, 1, ResourceType::Sprite2D));
    }
}

void GetSprite2D(ZelScriptProcessor& processor)
{
    const Sprite2DContainer* sprites = Sprite2DContainer::GetInstance();
    // Looking up an unknown name does not halt: null goes through HandleOf, so a script can test
    // for a sprite this way. The name is read only if there is a container to search.
    ReturnInt(processor, HandleOf(sprites != nullptr ? sprites->Get(TextAt(processor, 0)) : nullptr));
}

// ---- dialog boxes -----------------------------------------------------------------------------

void GetDialogBoxDefinition(ZelScriptProcessor& processor)
{
    const DialogBoxDefinitionContainer* definitions = DialogBoxDefinitionContainer::GetInstance();
    // Like GetSprite2D, an unknown name is answered through HandleOf with null and not with a
    // halt, so a script can ask before it creates.
    ReturnInt(processor,
                      HandleOf(definitions != nullptr ? definitions->Get(TextAt(processor, 0)) : nullptr));
}

// Parameters: the name (0), four texture handles (1 to 4), four material
// names (5 to 8), four texel positions as x, y pairs (9 to 16), three
// widths (17 to 19) and three heights (20 to 22).
void CreateDialogBoxDefinition(ZelScriptProcessor& processor)
{
    const String name = TextAt(processor, 0);
    DialogBoxDefinitionContainer* definitions = DialogBoxDefinitionContainer::GetInstance();
    if (definitions == nullptr)
    {
        processor.Halt("CreateDialogBoxDefinition: there is no dialog-box definition container to create %s in",
                       name.GetText());
        return;
    }
    // Checked before the other arguments are read, so a repeated call with the same name stops
    // here and leaves the existing definition's properties alone.
    if (definitions->Exists(name))
    {
        processor.Halt("CreateDialogBoxDefinition: a dialog-box definition named %s already exists", name.GetText());
        return;
    }
    // Every look without a texture of its own shows the first one's.
    const int32_t first = IntAt(processor, 1);
    // Starts out all null, and a look that is skipped below stays null.
    Texture* textures[DialogBoxDefinition::LookCount] = {};
    for (int32_t look = 0; look < DialogBoxDefinition::LookCount; ++look)
    {
        const int32_t handle = IntAt(processor, 1 + look);
        // True only when the look's own handle and the first one are both 0, so the look has no
        // texture at all. With handles 0, 0, 9, 0 the looks 0, 1 and 3 are skipped and only look 2
        // gets a texture.
        if ((handle != 0 ? handle : first) == 0)
        {
            continue;
        }
        // This is a parameter position, not a handle, since the lookup reads the handle itself.
        // With handles 7, 0, 9, 0 the four looks read positions 1, 1, 3 and 1, so looks 1 and 3
        // fall back to the texture of handle 7.
        const int32_t k = handle != 0 ? 1 + look : 1;
        textures[look] = GetObjectParameter<Texture>(processor, k, ResourceType::Texture);
        // The lookup has halted already. Leaving now, before Create, means a bad handle does not
        // leave an empty definition behind under the requested name.
        if (textures[look] == nullptr)
        {
            return;
        }
    }
    String materialNames[DialogBoxDefinition::LookCount];
    for (int32_t look = 0; look < DialogBoxDefinition::LookCount; ++look)
    {
        // The fixed offsets, 1 for textures, 5 for names and 9 for floats, rely on LookCount being
        // 4, as does the row's pattern. A change to the count must change all of them together.
        materialNames[look] = TextAt(processor, 5 + look);
        if (materialNames[look].IsEmpty())
        {
            materialNames[look] = String(SpriteMaterialBase);
        }
    }
    // Holds parameters 9 to 22 in order: indices 0 to 7 are the four x, y pairs, 8 to 10 the
    // widths and 11 to 13 the heights. Index 8, for example, is parameter 17, the first width.
    float values[14] = {};
    for (int32_t i = 0; i < 14; ++i)
    {
        values[i] = FloatAt(processor, 9 + i);
    }
    // Creation waits until every argument has been read and every texture resolved, so the only
    // failure left is Create's own.
    DialogBoxDefinition* definition = definitions->Create(name, String());
    if (definition == nullptr)
    {
        processor.Halt("CreateDialogBoxDefinition: couldn't create %s", name.GetText());
        return;
    }
    // The array goes in whole for its first eight values, the positions; the widths and heights
    // follow one by one from index 8 on.
    definition->SetProperties(textures, materialNames, values, values[8], values[9], values[10], values[11],
                              values[12], values[13]);
}

void SetDialogBoxEntity2DDefinition(ZelScriptProcessor& processor)
{
    auto* box = GetEntity2DOfKind<DialogBoxEntity2D>(processor, 0, Entity2DKind::DialogBox);
    auto* definition =
        box != nullptr ? GetObjectParameter<DialogBoxDefinition>(processor, 1, ResourceType::DialogBoxDefinition)
                       : nullptr;
    // This test covers the box too, because the definition is looked up only when the box was
    // found. A bad handle in either place halts and leaves the box with the definition it had.
    if (definition != nullptr)
    {
        box->SetDefinition(definition);
    }
}

void SetDialogBoxEntity2DOverlayHighlight(ZelScriptProcessor& processor)
{
    if (auto* box = GetEntity2DOfKind<DialogBoxEntity2D>(processor, 0, Entity2DKind::DialogBox))
    {
        box->SetOverlayHighlight(IntAt(processor, 1) != 0);
    }
}

// The box's enabled flag is the one that lets it show its highlight look
// while the cursor is over it.
void SetDialogBoxEntity2DUpdateHighlight(ZelScriptProcessor& processor)
{
    if (auto* box = GetEntity2DOfKind<DialogBoxEntity2D>(processor, 0, Entity2DKind::DialogBox))
    {
        box->SetEnabled(IntAt(processor, 1) != 0);
    }
}

void GetTextPixelWidth(ZelScriptProcessor& processor)
{
    const String text = TextAt(processor, 0);
    // A font is required here, unlike in SetTextEntity2DFont: handle 0 halts, since there would be
    // nothing to measure with.
    const auto* font = GetObjectParameter<Font>(processor, 1, ResourceType::Font);
    if (font == nullptr)
    {
        return;
    }
    const TextRenderer* renderer = TextRenderer::GetInstance();
    // Widened the same way as in SetTextEntity2DText, so the measured characters are those the
    // entity would be given.
    const WideString wide(text.GetText());
    // Without a renderer the width is 0.0 and the script runs on. The renderer's own fixedWidth
    // setting is passed in, so the measurement follows it.
    ReturnFloat(processor,
                        renderer != nullptr ? renderer->GetTextWidth(wide.GetText(), font, renderer->fixedWidth) : 0.0f);
}

// ---- existence ----------------------------------------------------------------------------------

void DoesEntity2DExist(ZelScriptProcessor& processor)
{
    // Uses the lookup that does not halt, so a script can test a handle it has kept after the
    // entity may have gone.
    ReturnFlag(processor, FindEntity2DParameter(processor, 0) != nullptr);
}

void DoesEntity2DNameExist(ZelScriptProcessor& processor)
{
    const Entity2DContainer* entities = Entity2DContainer::GetInstance();
    // With no container no name exists, so the answer is 0 and the name is not read.
    ReturnFlag(processor, entities != nullptr && entities->Exists(TextAt(processor, 0)));
}

// clang-format off
constexpr ZelScriptNativeDeclaration Entity2DAppearanceTable[] = {
    {"SetEntity2DColour",                     &SetEntity2DColour,                     None,   "i f f f f"},
    {"GetEntity2DColour",                     &GetEntity2DColour,                     None,   "i f f f f"},
    {"SetEntity2DRGB",                        &SetEntity2DRGB,                        None,   "i f f f"},
    {"GetEntity2DRGB",                        &GetEntity2DRGB,                        None,   "i f f f"},
    {"SetEntity2DAlpha",                      &SetEntity2DAlpha,                      None,   "i f"},
    {"GetEntity2DAlpha",                      &GetEntity2DAlpha,                      Float,  "i"},
    {"SetEntity2DTransparency",               &SetEntity2DTransparency,               None,   "i f"},
    {"GetEntity2DTransparency",               &GetEntity2DTransparency,               Float,  "i"},
    {"SetEntity2DAlignment",                  &SetEntity2DAlignment,                  None,   "i i i"},
    {"GetEntity2DXAlignment",                 &GetEntity2DXAlignment,                 Int,    "i"},
    {"GetEntity2DYAlignment",                 &GetEntity2DYAlignment,                 Int,    "i"},
    {"SetEntity2DRender",                     &SetEntity2DRender,                     None,   "i i"},
    {"GetEntity2DRender",                     &GetEntity2DRender,                     Int,    "i"},
    {"SetEntity2DRenderIndividual",           &SetEntity2DRenderIndividual,           None,   "i i"},
    {"GetEntity2DRenderIndividual",           &GetEntity2DRenderIndividual,           Int,    "i"},
    {"SetTextEntity2DText",                   &SetTextEntity2DText,                   None,   "i s"},
    {"SetNumericEntity2DFormat",              &SetNumericEntity2DFormat,              None,   "i s"},
    {"SetTextEntity2DFont",                   &SetTextEntity2DFont,                   None,   "i i"},
    {"SetNumericEntity2DValue",               &SetNumericEntity2DValue,               None,   "i f"},
    {"SetTextEntity2DShadow",                 &SetTextEntity2DShadow,                 None,   "i i"},
    {"IsMouseOverEntity2D",                   &IsMouseOverEntity2D,                   Int,    "i"},
    {"IsEntity2DLeftMouseHeld",               &IsEntity2DLeftMouseHeld,               Int,    "i"},
    {"IsEntity2DRightMouseHeld",              &IsEntity2DRightMouseHeld,              Int,    "i"},
    {"WasEntity2DLeftMousePressed",           &WasEntity2DLeftMousePressed,           Int,    "i"},
    {"WasEntity2DRightMousePressed",          &WasEntity2DRightMousePressed,          Int,    "i"},
    {"CreateSprite2D",                        &CreateSprite2D,                        Int,    "s"},
    {"ReleaseSprite2D",                       &ReleaseSprite2D,                       None,   "i"},
    {"SetSprite2DProperties",                 &SetSprite2DProperties,                 None,   "i i i f f f f"},
    {"SetSpriteEntity2DSprite",               &SetSpriteEntity2DSprite,               None,   "i i"},
    {"GetSprite2D",                           &GetSprite2D,                           Int,    "s"},
    {"GetDialogBoxDefinition",                &GetDialogBoxDefinition,                Int,    "s"},
    {"CreateDialogBoxDefinition",             &CreateDialogBoxDefinition,             None,   "s 4*i 4*s 14*f"},
    {"SetDialogBoxEntity2DDefinition",        &SetDialogBoxEntity2DDefinition,        None,   "i i"},
    {"SetDialogBoxEntity2DOverlayHighlight",  &SetDialogBoxEntity2DOverlayHighlight,  None,   "i i"},
    {"GetTextPixelWidth",                     &GetTextPixelWidth,                     Float,  "s i"},
    {"SetDialogBoxEntity2DUpdateHighlight",   &SetDialogBoxEntity2DUpdateHighlight,   None,   "i i"},
    {"DoesEntity2DExist",                     &DoesEntity2DExist,                     Int,    "i"},
    {"DoesEntity2DNameExist",                 &DoesEntity2DNameExist,                 Int,    "s"},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetEntity2DAppearanceRows()
{
    // The array has static lifetime, so the span stays valid. These rows are only half of the
    // family: GetEntity2DFunctions merges them with the tree rows, and registration goes through
    // that merged list.
    return Entity2DAppearanceTable;
}

} // namespace ScriptFunctions
} // namespace velmar
