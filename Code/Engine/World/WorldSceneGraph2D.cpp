// World: reading 2D scene-graph files into the 2D tree. See World.h.
//
// A file, "SceneGraphs/" + name + ".txt", holds at its top level:
//     SceneGraph2D "name" { ... }         2D entity blocks, nothing else
//     Sprite2D "name" { ... }             a sprite resource
//     DialogBoxDefinition "name" { ... }  a frame style
// A 2D entity block is a registered class name and a quoted name; its block
// holds property lines (each for the classes it applies to) and nested
// entity blocks, its children. Unlike the 3D loader, an entity joins its
// parent as soon as it is made. A property whose own check fails releases
// the entity again; a line that is not a property of the entity's class (or
// whose arguments do not fit) ends the load with the entity left in the
// tree, as does the failure of a child: what is left goes with the world's
// group.
//
// Textures and fonts named here are put on the script system's world-scope
// lists, which a full world release empties; without a script system (a
// test) each goes back once its user holds a reference of its own.
#include "World/World.h"

#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/StringContainer.h"
#include "Foundation/StringResource.h"
#include "Foundation/WideString.h"
#include "Graphics/Font.h"
#include "Graphics/FontContainer.h"
#include "Graphics/GraphicsDevice.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Script/ZelScriptSystem.h"
#include "World/Interface/DialogBoxDefinition.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/Entity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/NumericEntity2D.h"
#include "World/Interface/RectEntity2D.h"
#include "World/Interface/Sprite2D.h"
#include "World/Interface/Sprite2DContainer.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TextEntity2D.h"
#include "World/Interface/TextRectEntity2D.h"
#include "World/SceneGraphFileLines.h"

#include <vector>

namespace velmar
{

namespace
{

// Pi over 180. Files give angles in degrees and the entities take radians, so a Rotation of 90
// becomes about 1.5708.
constexpr float DegreesToRadians = 0.017453292f;
// Stands in for each material a sprite or definition block does not name. Only names read from a
// file go through MaterialExists; this one is used as it is.
const char* const DefaultMaterial = "+2DTextureVertexColourAlpha";
// Used when a scroll bar block has no Height line.
constexpr float DefaultScrollbarHeight = 16.0f;

int LineNumber(const ScriptNode& line)
{
    return line.GetLine() + 1;
}

// Hands a loaded texture or font to the world-scope list of its kind, or,
// without a script system, keeps it until the loader is done with it.
class WorldScope
{
public:
    // LoadEntity2D, LoadSprite2D and LoadDialogBoxDefinition each make one on the stack for a
    // single block, so a nested entity has a scope separate from its parent's.
    WorldScope() = default;
    // Runs on every way out of a loader, failures included, and gives back one reference for each
    // Keep. With a script system in place both lists stay empty and there is nothing to do here.
    ~WorldScope()
    {
        for (Texture* texture : textures)
        {
            // The container is looked up at release time; if there is none by then, the texture is
            // left alone.
            if (TextureContainer* container = TextureContainer::GetInstance())
            {
                container->Release(texture);
            }
        }
        for (Font* font : fonts)
        {
            FontContainer::ReleaseResource(font);
        }
    }
    // Copying is barred because two scopes with the same lists would release each reference twice.
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

    // Call it once for each GetTexture. Without a script system, a texture named on two lines is
    // listed twice and released twice, which matches the two references taken.
    void Keep(Texture* texture)
    {
        if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
        {
            scripts->AddTexture(texture);
        }
        else
        {
            textures.push_back(texture);
        }
    }
    void Keep(Font* font)
    {
        if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
        {
            scripts->AddFont(font);
        }
        else
        {
            fonts.push_back(font);
        }
    }

private:
    // Raw pointers, each standing for one reference still to be given back.
    std::vector<Texture*> textures;
    std::vector<Font*> fonts;
};

// The texture of that name (kept on the world scope), or null when there is
// no texture container. A file that cannot be found gives the container's
// default texture, with the container's warning.
Texture* LoadTexture(const String& name, WorldScope& scope)
{
    // Both callers treat null as a failed line and end the load of their block.
    TextureContainer* textures = TextureContainer::GetInstance();
    Texture* texture = textures != nullptr ? textures->GetTexture(name) : nullptr;
    if (texture != nullptr)
    {
        scope.Keep(texture);
    }
    return texture;
}

// Without a material container no name exists, so a line naming a material is then refused, while
// a block that keeps the default material still passes this stage.
bool MaterialExists(const String& name)
{
    const MaterialContainer* materials = MaterialContainer::GetInstance();
    return materials != nullptr && materials->Exists(name);
}

// ---- 2D entity properties ----------------------------------------------

// Which 2D entities a property line applies to.
enum class Applies
{
    All,
    Text,       // TextEntity2D and the classes derived from it
    Numeric,    // IntegerEntity2D and FloatEntity2D
    Sprite,     // SpriteEntity2D
    DialogBox,  // DialogBoxEntity2D
    Scrollable, // RectEntity2D, ListEntity2D and TextRectEntity2D
};

// The readers below cast the entity with static_cast and do not test its class themselves. This
// check, made in LoadEntity2D before a reader is called, is what makes those casts valid, so a
// property's Applies value must match the class its reader casts to.
bool AppliesTo(Applies applies, const Entity2D& entity)
{
    switch (applies)
    {
    case Applies::All:
        return true;
    case Applies::Text:
        return entity.IsKind(Entity2DKind::Text);
    case Applies::Numeric:
        return entity.IsKind(Entity2DKind::Numeric);
    case Applies::Sprite:
        return entity.IsKind(Entity2DKind::Sprite);
    case Applies::DialogBox:
        return entity.IsKind(Entity2DKind::DialogBox);
    case Applies::Scrollable:
        // Lists need no test of their own: they are handled as rects here and in ControllerOf. A
        // text box is a kind of its own.
        return entity.IsKind(Entity2DKind::Rect) || entity.IsKind(Entity2DKind::TextRect);
    }
    // Reached only for a value outside the enum.
    return false;
}

// What reading one property line came to.
enum class Outcome
{
    Read,
    // The arguments do not fit the keyword: an illegal command, which
    // leaves the entity in the tree.
    Illegal,
    // The keyword's own check failed, with its message logged: the entity
    // is released and taken out of the tree.
    Failed,
};

// For readers whose only check is on the form of the arguments. A misfit is then Illegal, so
// LoadEntity2D logs the line number and leaves the entity in the tree.
Outcome Fitting(bool fits)
{
    return fits ? Outcome::Read : Outcome::Illegal;
}

// The message is passed as an argument and not as the format, so a percent sign in it would be
// printed as it stands.
Outcome Fail(const char* message)
{
    LogLine("%s", message);
    return Outcome::Failed;
}

// The scroll controller of a rect, list or text box; the entity is one.
ScrollbarController& ControllerOf(Entity2D& entity)
{
    // Anything that is not a text box is cast to RectEntity2D without a further test, so callers
    // must have checked Applies::Scrollable first. The property table does so for ReadScrollSize,
    // and LoadRectEntity2D checks for itself.
    if (entity.IsKind(Entity2DKind::TextRect))
    {
        return static_cast<TextRectEntity2D&>(entity).GetScrollController();
    }
    return static_cast<RectEntity2D&>(entity).GetScrollController();
}

// The argument is not checked: whatever GetSwitch gives for it is used, so this line is never
// refused. The other switch properties work the same way.
Outcome ReadActive(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    entity.SetActive(line.GetSwitch(1));
    return Outcome::Read;
}

Outcome ReadRender(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    entity.SetRender(line.GetSwitch(1));
    return Outcome::Read;
}

Outcome ReadRenderIndividual(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    entity.SetRenderIndividual(line.GetSwitch(1));
    return Outcome::Read;
}

// Each direction is settled on its own. With a 1280 by 720 back buffer, "Size 0 32" gives 1280 by
// 32. Without a graphics device a 0 stays 0.
Outcome ReadSize(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.AreNumbers(1, 2))
    {
        return Outcome::Illegal;
    }
    // 0 stands for the whole back buffer in that direction.
    const GraphicsDevice* device = GraphicsDevice::GetInstance();
    float width = line.GetFloat(1);
    float height = line.GetFloat(2);
    if (width == 0.0f && device != nullptr)
    {
        width = static_cast<float>(device->GetWidth());
    }
    if (height == 0.0f && device != nullptr)
    {
        height = static_cast<float>(device->GetHeight());
    }
    entity.SetSize(width, height);
    return Outcome::Read;
}

// All four components are needed; a colour of three numbers is an illegal command and leaves the
// entity's colour as it was.
Outcome ReadColour(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.AreNumbers(1, 4))
    {
        return Outcome::Illegal;
    }
    entity.SetColour(Colour(line.GetFloat(1), line.GetFloat(2), line.GetFloat(3), line.GetFloat(4)));
    return Outcome::Read;
}

// The same test decides whether the value is set and what is reported, so a line that does not fit
// changes nothing.
Outcome ReadTransparency(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (line.IsNumber(1))
    {
        entity.SetTransparency(line.GetFloat(1));
    }
    return Fitting(line.IsNumber(1));
}

Outcome ReadTranslation(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (line.AreNumbers(1, 2))
    {
        entity.SetTranslation(line.GetVector2(1));
    }
    return Fitting(line.AreNumbers(1, 2));
}

// The file's angle is in degrees; "Rotation 180" sets about 3.14159.
Outcome ReadRotation(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (line.IsNumber(1))
    {
        entity.SetRotation(line.GetFloat(1) * DegreesToRadians);
    }
    return Fitting(line.IsNumber(1));
}

Outcome ReadScale(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (line.AreNumbers(1, 2))
    {
        entity.SetScale(line.GetFloat(1), line.GetFloat(2));
    }
    return Fitting(line.AreNumbers(1, 2));
}

// The cast holds because the table lists Shadow under Applies::Text.
Outcome ReadShadow(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    static_cast<TextEntity2D&>(entity).SetShadow(line.GetSwitch(1));
    return Outcome::Read;
}

// Unlike Rotation, the number goes to the entity without conversion.
Outcome ReadSlant(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (line.IsNumber(1))
    {
        entity.SetSlant(line.GetFloat(1));
    }
    return Fitting(line.IsNumber(1));
}

// The keyword alone turns reflection on. Arguments are not looked at, so a line cannot turn it
// off.
Outcome ReadReflect(const ScriptNode&, Entity2D& entity, WorldScope&)
{
    entity.SetReflect(true);
    return Outcome::Read;
}

// left/top 0, centre 1, right/bottom 2; -1 for another word.
int32_t AlignmentOf(const ScriptNode& line, const char* low, const char* high)
{
    // The caller supplies the words for the two ends, and both axes share one set of constants:
    // "YAlignment bottom" comes with high set to "bottom" and gives AlignRight.
    if (line.IsKeyword(1, low))
    {
        return Entity2D::AlignLeft;
    }
    if (line.IsKeyword(1, "centre"))
    {
        return Entity2D::AlignCentre;
    }
    if (line.IsKeyword(1, high))
    {
        return Entity2D::AlignRight;
    }
    // The callers take any negative result for an unknown word, so the alignment constants must
    // not be negative.
    return -1;
}

// A missing or unknown word counts as Failed and not as Illegal, so it releases the entity, while
// a misfit in Size or Scale leaves it in the tree.
Outcome ReadXAlignment(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.IsWord(1))
    {
        return Fail("Error: World::LoadSceneGraph(), missing XAlignment\r\n");
    }
    const int32_t alignment = AlignmentOf(line, "left", "right");
    if (alignment < 0)
    {
        return Fail("Error: World::LoadSceneGraph2D(), unrecognised XAlignment\r\n");
    }
    entity.SetXAlignment(alignment);
    return Outcome::Read;
}

Outcome ReadYAlignment(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.IsWord(1))
    {
        return Fail("Error: World::LoadSceneGraph2D(), missing YAlignment\r\n");
    }
    const int32_t alignment = AlignmentOf(line, "top", "bottom");
    if (alignment < 0)
    {
        return Fail("Error: World::LoadSceneGraph2D(), unrecognised YAlignment\r\n");
    }
    entity.SetYAlignment(alignment);
    return Outcome::Read;
}

Outcome ReadFont(const ScriptNode& line, Entity2D& entity, WorldScope& scope)
{
    if (!line.IsNonEmptyString(1))
    {
        return Fail("Error: World::LoadSceneGraph2D(), unnamed Font\r\n");
    }
    // Held in a local because the name is needed for both the lookup and the message.
    const String name = line.GetString(1);
    FontContainer* fonts = FontContainer::GetInstance();
    Font* font = fonts != nullptr ? fonts->GetFont(name) : nullptr;
    if (font == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), couldn't load Font %s\r\n", name.GetText());
        return Outcome::Failed;
    }
    // The scope takes over the reference that GetFont gave, so this function must not release the
    // font itself. The scope lasts until LoadEntity2D returns, which is after SetFont below.
    scope.Keep(font);
    static_cast<TextEntity2D&>(entity).SetFont(font);
    return Outcome::Read;
}

// Takes the text either from the keyword's own line or from a block. With neither, the entity gets
// an empty text and the line still counts as read.
Outcome ReadText(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    String text;
    // A block wins: when the line opens one, a string beside the keyword is ignored.
    if (line.IsOpened())
    {
        // A block: the texts of its lines that begin with one, run together.
        for (const ScriptNode* part = line.GetFirstChild(); part != nullptr; part = part->GetNextSibling())
        {
            // Nothing is put between the parts, so the lines "Hello " and "world" give "Hello
            // world", and a space has to be inside the quotes. Lines that do not begin with a
            // non-empty string are passed over without a message.
            if (part->IsNonEmptyString(0))
            {
                text.Append(part->GetString(0).GetText());
            }
        }
    }
    else if (line.IsNonEmptyString(1))
    {
        text = line.GetString(1);
    }
    // File text is Latin-1; bytes it leaves undefined (from UTF-8 or
    // Windows-1252 files) show as '?' rather than refusing the whole text.
    static_cast<TextEntity2D&>(entity).SetText(SafeLatinToWide(text.GetText()));
    return Outcome::Read;
}

// Takes the text by key from the string container, so the strings must be loaded before the scene
// graph. The resource's text goes to SetText directly, without the Latin-1 conversion that
// ReadText needs.
Outcome ReadString(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.IsNonEmptyString(1))
    {
        return Fail("Error: World::LoadSceneGraph2D(), missing String parameter\r\n");
    }
    const String key = line.GetString(1);
    const StringContainer* strings = StringContainer::GetInstance();
    const StringResource* found = strings != nullptr ? strings->Get(key) : nullptr;
    if (found == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), String %s does not exist\r\n", key.GetText());
        return Outcome::Failed;
    }
    static_cast<TextEntity2D&>(entity).SetText(found->GetText());
    return Outcome::Read;
}

// One keyword serves both number classes. A missing number releases the entity, unlike a misfit in
// the general number properties.
Outcome ReadValue(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.IsNumber(1))
    {
        return Fail("Error: World::LoadSceneGraph2D(), missing Value\r\n");
    }
    // The entity's class, and not the way the number is written, decides whether the argument is
    // read as an integer or a float.
    if (entity.IsKind(Entity2DKind::Integer))
    {
        static_cast<IntegerEntity2D&>(entity).SetValue(line.GetInt(1));
    }
    else if (entity.IsKind(Entity2DKind::Float))
    {
        static_cast<FloatEntity2D&>(entity).SetValue(line.GetFloat(1));
    }
    return Outcome::Read;
}

// Any string is accepted here, where Font and String ask for one that is not empty. Its content is
// not checked against the entity's number type.
Outcome ReadFormat(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.IsString(1))
    {
        return Fail("Error: World::LoadSceneGraph2D(), missing Format\r\n");
    }
    static_cast<NumericEntity2D&>(entity).SetFormat(line.GetString(1));
    return Outcome::Read;
}

// The sprite is looked up at once, so its Sprite2D block must have been read before this line; a
// sprite defined later is reported as missing and the entity is released.
Outcome ReadSprite(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.IsString(1))
    {
        return Fail("Error: World::LoadSceneGraph2D(), missing Sprite2D\r\n");
    }
    const String name = line.GetString(1);
    const Sprite2DContainer* sprites = Sprite2DContainer::GetInstance();
    Sprite2D* sprite = sprites != nullptr ? sprites->Get(name) : nullptr;
    if (sprite == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), the Sprite2D %s does not exist\r\n", name.GetText());
        return Outcome::Failed;
    }
    static_cast<SpriteEntity2D&>(entity).SetSprite(sprite);
    return Outcome::Read;
}

// The definition of that name, or null.
DialogBoxDefinition* FindDefinition(const String& name)
{
    const DialogBoxDefinitionContainer* definitions = DialogBoxDefinitionContainer::GetInstance();
    return definitions != nullptr ? definitions->Get(name) : nullptr;
}

// As with sprites, the definition must already be in the container when this line is read.
Outcome ReadDefinition(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.IsString(1))
    {
        return Fail("Error: World::LoadSceneGraph2D(), missing Definition\r\n");
    }
    const String name = line.GetString(1);
    DialogBoxDefinition* definition = FindDefinition(name);
    if (definition == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), the DialogBoxDefinition %s does not exist\r\n", name.GetText());
        return Outcome::Failed;
    }
    static_cast<DialogBoxEntity2D&>(entity).SetDefinition(definition);
    return Outcome::Read;
}

Outcome ReadOverlayHighlight(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    static_cast<DialogBoxEntity2D&>(entity).SetOverlayHighlight(line.GetSwitch(1));
    return Outcome::Read;
}

// A misfit is Failed here and not Illegal, with a message of its own, so it releases the entity.
Outcome ReadScrollSize(const ScriptNode& line, Entity2D& entity, WorldScope&)
{
    if (!line.AreNumbers(1, 2))
    {
        LogLine("Error: World::LoadSceneGraph2D(), incomplete ScrollSize command on line %d\r\n", LineNumber(line));
        return Outcome::Failed;
    }
    ScrollbarController& controller = ControllerOf(entity);
    // Both fields are written directly, so nothing is clamped or laid out until the entity's size
    // is next set or the bars are set up.
    controller.scrollWidth = line.GetFloat(1);
    controller.scrollHeight = line.GetFloat(2);
    // Bringing the scroll size up to date cuts a direction without a bar
    // down to what is visible, so a ScrollSize line before the scroll bar
    // lines would be lost: the bars' own set-up does it then. With a bar in
    // place, the size setter does it now (and reflows a text box).
    if (controller.GetHorizontalBar() != nullptr || controller.GetVerticalBar() != nullptr)
    {
        // The size passed is the one the entity already has; the call is made for the update it
        // brings.
        entity.SetSize(entity.GetWidth(), entity.GetHeight());
    }
    return Outcome::Read;
}

struct Property
{
    // Matched against word 0 of the line by FindProperty.
    const char* keyword;
    // Checked before read is called. If it does not hold, the line is an illegal command even
    // though its keyword is known.
    Applies applies;
    // Null for the scroll-bar blocks, which World::LoadRectEntity2D reads.
    Outcome (*read)(const ScriptNode& line, Entity2D& entity, WorldScope& scope);
};

// In the order the lines are matched.
constexpr Property Properties[] = {
    {"Active", Applies::All, &ReadActive},
    {"Render", Applies::All, &ReadRender},
    {"RenderIndividual", Applies::All, &ReadRenderIndividual},
    {"Size", Applies::All, &ReadSize},
    {"Colour", Applies::All, &ReadColour},
    {"Transparency", Applies::All, &ReadTransparency},
    {"Translation", Applies::All, &ReadTranslation},
    {"Rotation", Applies::All, &ReadRotation},
    {"Scale", Applies::All, &ReadScale},
    {"Shadow", Applies::Text, &ReadShadow},
    {"Slant", Applies::All, &ReadSlant},
    {"Reflect", Applies::All, &ReadReflect},
    {"XAlignment", Applies::All, &ReadXAlignment},
    {"YAlignment", Applies::All, &ReadYAlignment},
    {"Font", Applies::Text, &ReadFont},
    {"Text", Applies::Text, &ReadText},
    {"String", Applies::Text, &ReadString},
    {"Value", Applies::Numeric, &ReadValue},
    {"Format", Applies::Numeric, &ReadFormat},
    {"Sprite2D", Applies::Sprite, &ReadSprite},
    {"Definition", Applies::DialogBox, &ReadDefinition},
    {"OverlayHighlight", Applies::DialogBox, &ReadOverlayHighlight},
    {"Scrollbars", Applies::Scrollable, nullptr},
    {"VerticalScrollbar", Applies::Scrollable, nullptr},
    {"HorizontalScrollbar", Applies::Scrollable, nullptr},
    {"ScrollSize", Applies::Scrollable, &ReadScrollSize},
};

// The first matching row wins. Null means that the line is a comment, a child entity or an error,
// which LoadEntity2D then sorts out. As it asks here first, an entity class named like one of
// these keywords could not be used as a child.
const Property* FindProperty(const ScriptNode& line)
{
    for (const Property& property : Properties)
    {
        if (line.IsKeyword(0, property.keyword))
        {
            return &property;
        }
    }
    return nullptr;
}

// ---- Sprite2D blocks ---------------------------------------------------

struct SpriteLines
{
    // Still null after the last line means the block had no Texture line, which LoadSprite2D
    // refuses.
    Texture* texture = nullptr;
    // Optional; null means the sprite gets no highlight material, and a HighlightMaterial line
    // then has no effect.
    Texture* highlightTexture = nullptr;
    String material = DefaultMaterial;
    String highlightMaterial = DefaultMaterial;
    // The texel rectangle. Without a coordinates line all four stay 0 and are passed to the sprite
    // like that.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Serves both texture keywords; the keyword is passed in for the message, and field is the member
// of SpriteLines to fill. The scope keeps the reference, so the pointer in field is borrowed.
bool ReadSpriteTexture(const ScriptNode& line, const String& sprite, const char* keyword, Texture*& field,
                       WorldScope& scope)
{
    if (!line.IsNonEmptyString(1))
    {
        LogLine("Error: World::LoadSceneGraph2D(), unnamed Sprite2D %s %s\r\n", sprite.GetText(), keyword);
        return false;
    }
    const String name = line.GetString(1);
    field = LoadTexture(name, scope);
    // As LoadTexture falls back to a default texture for a file that cannot be found, this is
    // reached when there is no texture container or it gives no texture at all.
    if (field == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), Sprite2D %s, texture %s does not exist\r\n", sprite.GetText(),
                name.GetText());
        return false;
    }
    return true;
}

// The field is changed only once the material is known to exist, so a refused line leaves the
// default in place.
bool ReadSpriteMaterial(const ScriptNode& line, const String& sprite, const char* keyword, String& field)
{
    if (!line.IsNonEmptyString(1))
    {
        LogLine("Error: World::LoadSceneGraph(), unnamed Sprite2D %s %s\r\n", sprite.GetText(), keyword);
        return false;
    }
    const String name = line.GetString(1);
    if (!MaterialExists(name))
    {
        LogLine("Error: World::LoadSceneGraph(), Sprite2D %s, material %s does not exist\r\n", sprite.GetText(),
                name.GetText());
        return false;
    }
    field = name;
    return true;
}

// Returns true to go on with the next line and false to give up the whole sprite. False comes with
// a message already logged, so LoadSprite2D adds none.
bool ReadSpriteLine(const ScriptNode& line, const String& sprite, SpriteLines& out, WorldScope& scope)
{
    if (line.IsKeyword(0, "Texture"))
    {
        return ReadSpriteTexture(line, sprite, "Texture", out.texture, scope);
    }
    if (line.IsKeyword(0, "HighlightTexture"))
    {
        return ReadSpriteTexture(line, sprite, "HighlightTexture", out.highlightTexture, scope);
    }
    if (line.IsKeyword(0, "Material"))
    {
        return ReadSpriteMaterial(line, sprite, "Material", out.material);
    }
    if (line.IsKeyword(0, "HighlightMaterial"))
    {
        return ReadSpriteMaterial(line, sprite, "HighlightMaterial", out.highlightMaterial);
    }
    // Tests and reads in one call. A line it does not accept goes on to the comment test and ends
    // as an illegal command.
    if (ReadTexelCoords(line, out.x, out.y, out.width, out.height))
    {
        return true;
    }
    if (line.IsComment(0))
    {
        return true;
    }
    LogLine("Error: World::LoadSceneGraph2D(), illegal command on line %d\r\n", LineNumber(line));
    return false;
}

// A new copy of base showing the texture at clamped edges, with one
// reference for the caller (null when no copy can be made).
Material* SpriteMaterial(const String& base, Texture* texture)
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    return materials != nullptr ? CopySpriteMaterial(*materials, base, texture) : nullptr;
}

// Null is allowed, so LoadSprite2D can pass the highlight material without checking whether the
// sprite has one.
void GiveBackMaterial(Material* material)
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (material != nullptr && materials != nullptr)
    {
        materials->Release(material);
    }
}

// ---- DialogBoxDefinition blocks ----------------------------------------

struct DefinitionLines
{
    // Indexed by look. Null marks a look without a texture line, which LoadDialogBoxDefinition
    // later fills from the normal look.
    Texture* textures[DialogBoxDefinition::LookCount] = {};
    // One default for each look. If looks are added, this list must grow with them: the language
    // would fill the left-out entries with default-constructed strings, not with the default
    // material.
    String materials[DialogBoxDefinition::LookCount] = {DefaultMaterial, DefaultMaterial, DefaultMaterial,
                                                        DefaultMaterial};
    // Pairs of x and y: look n uses entries 2n and 2n + 1, so look 2 has entries 4 and 5.
    float offsets[2 * DialogBoxDefinition::LookCount] = {};
    // Tells a corner given as 0, 0 from one that was not given, which the offsets alone cannot
    // show.
    bool offsetGiven[DialogBoxDefinition::LookCount] = {};
    // Three values that one Widths line replaces together; without that line each stays 1. Heights
    // work the same way.
    float widths[3] = {1.0f, 1.0f, 1.0f};
    float heights[3] = {1.0f, 1.0f, 1.0f};
};

// The keywords of a definition's per-look lines, by look.
struct LookKeywords
{
    const char* texture;
    const char* material;
    const char* coords;
    // The coordinate pair as the system's message spells it.
    const char* coordsMessage;
    // The normal and visited looks' texture messages say "the texture".
    bool theTexture;
};

// A row's index is also the index into the arrays of DefinitionLines, so the rows must keep the
// order of the look constants. The normal look has to stay first, as the defaults in
// LoadDialogBoxDefinition are filled from look 1 onwards and copied from offsets 0 and 1.
constexpr LookKeywords Looks[DialogBoxDefinition::LookCount] = {
    {"Texture", "Material", "TextureCoords", "TextureCoords", true},
    {"Texture2", "Material2", "Texture2Coords", "Texture2Coords", true},
    {"HighlightTexture", "HighlightMaterial", "HighlightTextureCoords", "HilightTextureCoords", false},
    {"SelectedTexture", "SelectedMaterial", "SelectedTextureCoords", "SelectedTextureCoords", false},
};

// Tries the three keywords of each look in turn, then the lines that belong to the definition as a
// whole. True means go on with the next line; false means a message was logged and the definition
// is given up.
bool ReadDefinitionLine(const ScriptNode& line, const String& definition, DefinitionLines& out, WorldScope& scope)
{
    const char* name = definition.GetText();
    for (int look = 0; look < DialogBoxDefinition::LookCount; ++look)
    {
        const LookKeywords& keywords = Looks[look];
        if (line.IsKeyword(0, keywords.texture))
        {
            if (!line.IsNonEmptyString(1))
            {
                LogLine("Error: World::LoadSceneGraph2D(), unnamed DialogBoxDefinition %s %s\r\n", name,
                        keywords.texture);
                return false;
            }
            const String texture = line.GetString(1);
            // The pointer is borrowed, as the scope holds the reference. A later line for the same
            // look replaces the pointer, and the earlier texture's reference stays with the scope.
            out.textures[look] = LoadTexture(texture, scope);
            if (out.textures[look] == nullptr)
            {
                LogLine("Error: World::LoadSceneGraph2D(), DialogBox definition %s, %s %s does not exist\r\n", name,
                        keywords.theTexture ? "the texture" : "texture", texture.GetText());
                return false;
            }
            return true;
        }
        if (line.IsKeyword(0, keywords.material))
        {
            if (!line.IsNonEmptyString(1))
            {
                LogLine("Error: World::LoadSceneGraph(), unnamed DialogBoxDefinition %s %s\r\n", name,
                        keywords.material);
                return false;
            }
            const String material = line.GetString(1);
            if (!MaterialExists(material))
            {
                LogLine("Error: World::LoadSceneGraph(), DialogBoxDefinition %s, material %s does not exist\r\n",
                        name, material.GetText());
                return false;
            }
            out.materials[look] = material;
            return true;
        }
        if (line.IsKeyword(0, keywords.coords))
        {
            if (!line.AreNumbers(1, 2))
            {
                LogLine("Error: World::LoadSceneGraph2D(), DialogBox definition %s, incorrect %s\r\n", name,
                        keywords.coordsMessage);
                return false;
            }
            // "Texture2Coords 16 0" is look 1, so it sets entry 2 to 16 and entry 3 to 0.
            out.offsets[2 * look] = line.GetFloat(1);
            out.offsets[2 * look + 1] = line.GetFloat(2);
            out.offsetGiven[look] = true;
            return true;
        }
    }
    if (line.IsKeyword(0, "Widths") || line.IsKeyword(0, "Heights"))
    {
        // The two keywords differ only in the array they fill and the word in the message, so they
        // share this branch.
        const bool widths = line.IsKeyword(0, "Widths");
        if (!line.AreNumbers(1, 3))
        {
            LogLine("Error: World::LoadSceneGraph2D(), DialogBox definition %s, incorrect %s\r\n", name,
                    widths ? "widths" : "heights");
            return false;
        }
        float* field = widths ? out.widths : out.heights;
        for (int i = 0; i < 3; ++i)
        {
            // Argument 0 is the keyword, so the numbers are arguments 1 to 3: "Widths 8 16 8"
            // fills the array with 8, 16 and 8.
            field[i] = line.GetFloat(1 + i);
        }
        return true;
    }
    if (line.IsComment(0))
    {
        return true;
    }
    LogLine("Error: World::LoadSceneGraph2D(), illegal command on line %d\r\n", LineNumber(line));
    return false;
}

} // namespace

// The first word must be an unquoted word and a class registered with the container. Without a
// container this is false for every line, so LoadSceneGraph2D then refuses any entity block as an
// illegal type.
bool World::IsEntity2DType(const ScriptNode& line)
{
    const Entity2DContainer* entities = Entity2DContainer::GetInstance();
    return entities != nullptr && line.IsWord(0) && entities->HasType(line.GetWord(0));
}

// Reads the files in list order, all under the 2D root and with their resource blocks. The first
// failure ends it, and what the earlier files put in the tree stays there.
bool World::LoadSceneGraphs2D()
{
    for (const String& file : sceneGraph2DFiles)
    {
        if (!LoadSceneGraph2D(root2D, file, String(), true))
        {
            return false;
        }
    }
    return true;
}

// Leaves the file handling to ReadSceneGraphFile and gives it two handlers: one for the entity
// lines of a SceneGraph2D block, one for the other blocks at the top level. The entities found go
// directly under parent.
bool World::LoadSceneGraph2D(Entity2D* parent, const String& file, const String& block, bool loadResources)
{
    const auto entry = [this, parent](const ScriptNode& line) {
        // LoadEntity2D checks the type itself only through a failed Create, so testing it here
        // gives a message with the line number.
        if (!IsEntity2DType(line))
        {
            LogLine("Error: World::LoadSceneGraph2D(), illegal Entity type %s on line %d\r\n", line.GetText(0).GetText(),
                    LineNumber(line));
            return false;
        }
        return LoadEntity2D(line, parent);
    };
    const auto other = [this, loadResources](const ScriptNode& line) {
        bool loaded = true;
        if (line.IsKeyword(0, "Sprite2D"))
        {
            // With loadResources false the block is skipped and still counts as read, so reading a
            // file again for its entities does not try to create its sprites and definitions a
            // second time.
            loaded = !loadResources || LoadSprite2D(line);
        }
        else if (line.IsKeyword(0, "DialogBoxDefinition"))
        {
            loaded = !loadResources || LoadDialogBoxDefinition(line);
        }
        else
        {
            return SceneGraphLine::Illegal;
        }
        // Failed is for a known block that its loader refused; Illegal above is for a keyword that
        // does not belong at the top level.
        return loaded ? SceneGraphLine::Read : SceneGraphLine::Failed;
    };
    return ReadSceneGraphFile("LoadSceneGraph2D", "2D SceneGraph", "SceneGraph2D", file, block, entry, other);
}

// Creates the entity, joins it to its parent, then takes its lines in file order, calling itself
// for each nested entity block. Order matters to the properties, since each acts on the entity as
// soon as it is read.
bool World::LoadEntity2D(const ScriptNode& line, Entity2D* parent)
{
    Entity2DContainer* entities = Entity2DContainer::GetInstance();
    String entityName;
    if (!ReadNewBlockName(line, "LoadSceneGraph2D", "entity", "a 2D entity", entities, entityName))
    {
        return false;
    }
    Entity2D* entity = entities != nullptr ? entities->Create(entityName, line.GetWord(0)) : nullptr;
    if (entity == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), couldn't create the 2D entity %s of type %s\r\n",
                entityName.GetText(), line.GetWord(0).GetText());
        return false;
    }
    // A null parent is allowed; the entity is then known only to the container.
    if (parent != nullptr)
    {
        parent->AddChild(entity);
    }

    WorldScope scope;
    for (const ScriptNode* entry = line.GetFirstChild(); entry != nullptr; entry = entry->GetNextSibling())
    {
        // Illegal until something accepts the line, so an unknown line and a known property on the
        // wrong class both reach the one message below. A Font line in a SpriteEntity2D, for
        // example, is found by FindProperty, fails AppliesTo and stays Illegal.
        Outcome outcome = Outcome::Illegal;
        if (const Property* property = FindProperty(*entry))
        {
            if (AppliesTo(property->applies, *entity))
            {
                if (property->read == nullptr)
                {
                    // The bar blocks have lines of their own and so need a loader. It logs its own
                    // errors, so a refusal becomes Failed and releases the entity, not Illegal,
                    // which would log a second message.
                    outcome = LoadRectEntity2D(*entry, entity) ? Outcome::Read : Outcome::Failed;
                }
                else
                {
                    outcome = property->read(*entry, *entity, scope);
                }
            }
        }
        else if (entry->IsComment(0))
        {
            continue;
        }
        else if (IsEntity2DType(*entry))
        {
            if (!LoadEntity2D(*entry, entity))
            {
                // The child has already logged why. This entity is not released, and the false
                // goes up through every level of nesting in the same way.
                return false;
            }
            continue;
        }

        if (outcome == Outcome::Illegal)
        {
            LogLine("Error: World::LoadSceneGraph2D(), illegal command on line %d\r\n", LineNumber(*entry));
            return false;
        }
        if (outcome == Outcome::Failed)
        {
            entities->Release(entity);
            if (parent != nullptr)
            {
                parent->RemoveChild(entity);
            }
            return false;
        }
    }
    return true;
}

// Reads all the lines of a bar block before touching the entity, so a block that is refused leaves
// its scroll controller as it was.
bool World::LoadRectEntity2D(const ScriptNode& line, Entity2D* entity)
{
    // The property table has already checked the class on the way from LoadEntity2D; the test here
    // protects the cast in ControllerOf for any other caller.
    if (entity == nullptr || !AppliesTo(Applies::Scrollable, *entity))
    {
        return false;
    }
    float height = DefaultScrollbarHeight;
    // Filled in the order of the line's four names and handed to SetScrollbars in that same order.
    DialogBoxDefinition* definitions[4] = {};
    bool definitionsGiven = false;
    for (const ScriptNode* entry = line.GetFirstChild(); entry != nullptr; entry = entry->GetNextSibling())
    {
        if (entry->IsKeyword(0, "Height"))
        {
            if (!entry->IsNumber(1))
            {
                LogLine("Error: World::LoadSceneGraph2D(), illegal Height command on line %d\r\n", LineNumber(*entry));
                return false;
            }
            height = entry->GetFloat(1);
        }
        else if (entry->IsKeyword(0, "Definitions"))
        {
            // All four names must be there as strings; one definition does not stand for the rest.
            if (!entry->AreStrings(1, 4))
            {
                LogLine("Error: World::LoadSceneGraph2D(), illegals Definitions on line %d\r\n", LineNumber(*entry));
                return false;
            }
            for (int i = 0; i < 4; ++i)
            {
                const String definitionName = entry->GetString(1 + i);
                definitions[i] = FindDefinition(definitionName);
                // The definitions must have been read before this entity. The first unknown name
                // ends the block.
                if (definitions[i] == nullptr)
                {
                    LogLine("Error: World::LoadSceneGraph2D(), the DialogBoxDefinition %s does not exist, on line "
                            "%d\r\n",
                            definitionName.GetText(), LineNumber(*entry));
                    return false;
                }
            }
            definitionsGiven = true;
        }
        else if (!entry->IsComment(0))
        {
            LogLine("Error: World::LoadSceneGraph2D(), illegal command on line %d\r\n", LineNumber(*entry));
            return false;
        }
    }
    // Definitions is the one required line: there is no default frame style, while Height has one.
    if (!definitionsGiven)
    {
        LogLine("Error: World::LoadSceneGraph2D(), missing Scrollbar Definition for RectEntity2 %s\r\n",
                entity->GetName().GetText());
        return false;
    }
    // Each test rules out the keyword for the other bar. "Scrollbars" matches neither and gives
    // both bars; "VerticalScrollbar" makes horizontal false and vertical true.
    const bool horizontal = !line.IsKeyword(0, "VerticalScrollbar");
    const bool vertical = !line.IsKeyword(0, "HorizontalScrollbar");
    ControllerOf(*entity).SetScrollbars(horizontal, vertical, height, definitions[0], definitions[1], definitions[2],
                                        definitions[3]);
    return true;
}

// Collects the block's lines first and creates the sprite last, so an error in a line leaves no
// half-made sprite in the container.
bool World::LoadSprite2D(const ScriptNode& line)
{
    Sprite2DContainer* sprites = Sprite2DContainer::GetInstance();
    String spriteName;
    if (!ReadNewBlockName(line, "LoadSceneGraph2D", "Sprite2D", "a Sprite2D", sprites, spriteName))
    {
        return false;
    }

    // Must live until the end of the function: without a script system it holds the textures'
    // references until the materials below have been made and handed to the sprite.
    WorldScope scope;
    SpriteLines lines;
    for (const ScriptNode* entry = line.GetFirstChild(); entry != nullptr; entry = entry->GetNextSibling())
    {
        if (!ReadSpriteLine(*entry, spriteName, lines, scope))
        {
            return false;
        }
    }
    // Can only be checked after the loop, as the lines may come in any order.
    if (lines.texture == nullptr)
    {
        // The system's own message, which names a billboard.
        LogLine("Error: World::LoadSceneGraph(), No texture specified for the Billboard %s\r\n", spriteName.GetText());
        return false;
    }

    // Each sprite gets material copies of its own, because its texture is set on the copy; the
    // named base material is not changed.
    Material* material = SpriteMaterial(lines.material, lines.texture);
    Material* highlight =
        lines.highlightTexture != nullptr ? SpriteMaterial(lines.highlightMaterial, lines.highlightTexture) : nullptr;
    Sprite2D* sprite = sprites != nullptr ? sprites->Create(spriteName, String()) : nullptr;
    if (sprite != nullptr)
    {
        sprite->SetProperties(material, highlight, lines.x, lines.y, lines.width, lines.height);
    }
    // The sprite took references of its own.
    GiveBackMaterial(material);
    GiveBackMaterial(highlight);
    // Tested only after both materials are given back, so a sprite that could not be created does
    // not leave their references behind.
    if (sprite == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), couldn't create the Sprite2D %s\r\n", spriteName.GetText());
        return false;
    }
    return true;
}

// Works like LoadSprite2D: read every line, check what is required, fill in defaults, then create.
// No definition exists until all of its lines have been accepted.
bool World::LoadDialogBoxDefinition(const ScriptNode& line)
{
    DialogBoxDefinitionContainer* definitions = DialogBoxDefinitionContainer::GetInstance();
    String definitionName;
    if (!ReadNewBlockName(line, "LoadSceneGraph2D", "DialogBoxDefinition", "a DialogBox definition", definitions,
                          definitionName))
    {
        return false;
    }

    WorldScope scope;
    DefinitionLines lines;
    for (const ScriptNode* entry = line.GetFirstChild(); entry != nullptr; entry = entry->GetNextSibling())
    {
        if (!ReadDefinitionLine(*entry, definitionName, lines, scope))
        {
            return false;
        }
    }
    // The normal look must have a texture even if other looks name one, since it is the source for
    // the looks that do not.
    if (lines.textures[DialogBoxDefinition::LookNormal] == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), DialogBox definition %s had no texture\r\n",
                definitionName.GetText());
        return false;
    }

    // The other looks default to the normal look's texture and corner.
    for (int look = 1; look < DialogBoxDefinition::LookCount; ++look)
    {
        // Only the pointer is shared, with no reference taken; the scope still holds the one from
        // loading. Materials are not passed on like this: a look without a material line keeps the
        // default material, even when the normal look names another.
        if (lines.textures[look] == nullptr)
        {
            lines.textures[look] = lines.textures[DialogBoxDefinition::LookNormal];
        }
        // Separate from the texture, so a look with its own texture but no coordinates still uses
        // the normal corner. With a normal corner of 16, 32, look 2 gets 16 in entry 4 and 32 in
        // entry 5.
        if (!lines.offsetGiven[look])
        {
            lines.offsets[2 * look] = lines.offsets[0];
            lines.offsets[2 * look + 1] = lines.offsets[1];
        }
    }
    DialogBoxDefinition* definition = definitions != nullptr ? definitions->Create(definitionName, String()) : nullptr;
    if (definition == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph2D(), couldn't create the DialogBox definition %s\r\n",
                definitionName.GetText());
        return false;
    }
    // By now every look has a texture and a corner, so the definition does not need to know which
    // of them were given in the file.
    definition->SetProperties(lines.textures, lines.materials, lines.offsets, lines.widths[0], lines.widths[1],
                              lines.widths[2], lines.heights[0], lines.heights[1], lines.heights[2]);
    return true;
}

} // namespace velmar
