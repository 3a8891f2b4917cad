// MaterialFile: definitions, parents, bodies, stages and animation frames.
// See MaterialFile.h.
#include "Graphics/MaterialFile.h"

#include "Foundation/Colour.h"
#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"
#include "Graphics/AnimatedMaterial.h"
#include "Graphics/GraphicsDevice.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/MaterialFileException.h"
#include "Graphics/PixelShaderContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/TextureStage.h"
#include "Graphics/VertexShaderContainer.h"
#include "Graphics/VideoManager.h"

#include <algorithm>
#include <array>
#include <span>

namespace velmar
{

namespace
{

// Reads material definitions from a parsed script and registers them in the MaterialContainer.
// LoadMaterial walks the top-level lines; LoadDefinition checks one, resolves its parent, creates
// the material, records it in entries and has ParseBody or ParseFrames read its child lines. A
// parent is sought among the entries first and then in the container, a frame among the entries
// alone, so the order of definitions in a script matters. The entries hold the creation
// references, which the destructor gives back, and later lookups by definition name are served
// from them.
const String StaticTypeName("StaticMaterial");
const String AnimatedTypeName("AnimatedMaterial");

// A vocabulary of words: a word's position is the index the material stores
// (RenderStateManager.h turns it into the device value), and a word that is
// not there gives the fallback.
struct WordTable
{
    std::span<const char* const> words;
    // A position in words, so inserting a word before it means changing it too.
    int fallback;
};

// value-tables: each in the index order of its render-state vocabulary.
constexpr std::array<const char*, 3> FillWords = {"POINT", "WIREFRAME", "SOLID"};
constexpr std::array<const char*, 3> CullWords = {"NONE", "CW", "CCW"};
constexpr std::array<const char*, 8> CompareWords = {"NEVER",   "LESS",     "EQUAL",        "LESSEQUAL",
                                                     "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"};
constexpr std::array<const char*, 15> BlendWords = {
    "ZERO",         "ONE",         "SRCCOLOR",    "INVSRCCOLOR",     "SRCALPHA",
    "INVSRCALPHA",  "DESTALPHA",   "INVDESTALPHA", "DESTCOLOR",      "INVDESTCOLOR",
    "SRCALPHASAT",  "BOTHSRCALPHA", "BOTHINVSRCALPHA", "BLENDFACTOR", "INVBLENDFACTOR"};
constexpr std::array<const char*, 5> AddressWords = {"WRAP", "CLAMP", "MIRROR", "BORDER", "MIRRORONCE"};
constexpr std::array<const char*, 6> FilterWords = {"NONE",   "POINT",         "LINEAR",
                                                    "ANISOTROPIC", "PYRAMIDALQUAD", "GAUSSIANQUAD"};

// The fallbacks name words by position: an unknown fill word reads as SOLID, cull as CCW,
// comparison as ALWAYS, blend as ONE, address as WRAP and filter as LINEAR.
constexpr WordTable FillTable{FillWords, 2};
constexpr WordTable CullTable{CullWords, 2};
constexpr WordTable CompareTable{CompareWords, 7};
constexpr WordTable BlendTable{BlendWords, 1};
constexpr WordTable AddressTable{AddressWords, 0};
constexpr WordTable FilterTable{FilterWords, 2};

constexpr int MaxAlphaRef = 255;
constexpr float MinSpecularPower = 1.0f;
constexpr float MaxSpecularPower = 127.0f;

// Compares without regard to case, so "ccw" gives 2 in CullTable. A misspelt word gives 2 there as
// well, through the fallback, and the caller cannot tell the two apart.
int LookUp(const WordTable& table, const String& word)
{
    for (size_t i = 0; i < table.words.size(); ++i)
    {
        if (word.CompareNoCase(table.words[i]) == 0)
        {
            return static_cast<int>(i);
        }
    }
    return table.fallback;
}

// The index of the word in token i; false (the line is skipped) when token i
// is not an unquoted word.
bool ReadWord(const ScriptNode& line, int i, const WordTable& table, int& index)
{
    if (!line.IsWord(i))
    {
        return false;
    }
    index = LookUp(table, line.GetWord(i));
    return true;
}

// A colour read like the others, then clamped and packed for the device.
uint32_t ReadPackedColour(const ScriptNode& line)
{
    // Opaque white stands when the line does not have three numbers, because ReadColour then
    // leaves its argument alone.
    Colour colour(1.0f, 1.0f, 1.0f, 1.0f);
    MaterialFile::ReadColour(line, colour);
    colour.r = std::clamp(colour.r, 0.0f, 1.0f);
    colour.g = std::clamp(colour.g, 0.0f, 1.0f);
    colour.b = std::clamp(colour.b, 0.0f, 1.0f);
    colour.a = std::clamp(colour.a, 0.0f, 1.0f);
    return colour.ToARGB();
}

// Unlike ReadPackedColour this does not clamp, so a component such as 2.5 reaches the material as
// written.
Colour ReadColourOr(const ScriptNode& line, const Colour& fallback)
{
    Colour colour = fallback;
    MaterialFile::ReadColour(line, colour);
    return colour;
}

void ReadStageLine(TextureStage& stage, const ScriptNode& line)
{
    // Accepted as a known line, but it changes nothing in the stage.
    if (line.IsKeyword(0, "MipMaps"))
    {
        return;
    }
    if (line.IsKeyword(0, "MagFilter"))
    {
        // The result can be ignored here and below: on false ReadWord has not touched the field,
        // so the stage keeps the setting it had.
        ReadWord(line, 1, FilterTable, stage.magFilter);
    }
    else if (line.IsKeyword(0, "MinFilter"))
    {
        ReadWord(line, 1, FilterTable, stage.minFilter);
    }
    else if (line.IsKeyword(0, "MipFilter"))
    {
        ReadWord(line, 1, FilterTable, stage.mipFilter);
    }
    else if (line.IsKeyword(0, "AddressU"))
    {
        ReadWord(line, 1, AddressTable, stage.addressU);
    }
    else if (line.IsKeyword(0, "AddressV"))
    {
        ReadWord(line, 1, AddressTable, stage.addressV);
    }
    else if (line.IsKeyword(0, "AddressW"))
    {
        ReadWord(line, 1, AddressTable, stage.addressW);
    }
    else if (line.IsKeyword(0, "BorderColour"))
    {
        stage.borderColour = ReadPackedColour(line);
    }
    else if (line.IsKeyword(0, "TextureCoords"))
    {
        stage.textureCoords = line.GetInt(1);
    }
}

void ReadTextureLine(StaticMaterial& material, const ScriptNode& line, int normalMap)
{
    if (!line.IsString(1))
    {
        return;
    }
    // The change in stage count is how this function learns whether the texture was added.
    const int before = material.GetTextureCount();
    material.AddTextureByName(line.GetString(1), normalMap);
    // Without a texture container no stage was added, and the settings
    // below must not land on an earlier stage.
    if (material.GetTextureCount() == before)
    {
        return;
    }
    // A new stage goes to the end: when the count rises from 1 to 2, the settings belong to stage
    // 1.
    TextureStage* stage = material.GetStage(material.GetTextureCount() - 1);
    for (const ScriptNode* child = line.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    {
        ReadStageLine(*stage, *child);
    }
}

void ReadTextureMap(StaticMaterial& material, const ScriptNode& line)
{
    ReadTextureLine(material, line, 0);
}

void ReadNormalMap(StaticMaterial& material, const ScriptNode& line)
{
    // Takes the same path as TextureMap, child settings included; the 1 marks the stage as a
    // normal map.
    ReadTextureLine(material, line, 1);
}

void ReadVideoFile(StaticMaterial& material, const ScriptNode& line)
{
    if (!line.IsString(1))
    {
        return;
    }
    if (material.GetVideo() != nullptr)
    {
        // One video per material: the exception leaves ParseBody and makes LoadDefinition return
        // false, which also ends the reading of the definitions that follow.
        throw MaterialFileException::SecondVideo;
    }
    const String name = line.GetString(1);
    VideoManager* videos = VideoManager::GetInstance();
    FileManager* files = FileManager::GetInstance();
    if (videos == nullptr || files == nullptr)
    {
        // No video system to ask: the video cannot be loaded, as for a
        // file that is not there.
        throw FileManagerException::FileNotFound;
    }
    Video* video = videos->Find(name);
    // A video already known by this name is reused and no path is tried.
    if (video == nullptr)
    {
        try
        {
            video = videos->Load(name, files->GetFullPath(name.GetText()));
        }
        catch (...)
        {
            // A name that is not a path of its own may be one of the
            // videos folder's; what this second try throws leaves the body.
            const String inFolder = String("Videos\\") + name;
            // The video is loaded under the name as written, without the folder, which is the name
            // the Find above asks for when another material uses it.
            video = videos->Load(name, files->GetFullPath(inFolder.GetText()));
        }
    }
    material.SetVideo(video);
}

void ReadVertexColour(StaticMaterial& material, const ScriptNode& line)
{
    // No number test guards this line, so it sets the flag whatever follows the keyword; GetSwitch
    // decides what a missing value means. Lit and Collision work the same way.
    material.SetFlag(StaticMaterial::FlagVertexColour, line.GetSwitch(1));
}

void ReadLit(StaticMaterial& material, const ScriptNode& line)
{
    material.SetFlag(StaticMaterial::FlagLit, line.GetSwitch(1));
}

void ReadVertexShader(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsString(1))
    {
        material.SetVertexShader(line.GetString(1));
    }
}

void ReadPixelShader(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsString(1))
    {
        material.SetPixelShader(line.GetString(1));
    }
}

void ReadFillMode(StaticMaterial& material, const ScriptNode& line)
{
    // Just a place for ReadWord to write to: the 0 is not a default, since the material is left
    // alone when no word follows.
    int fill = 0;
    if (ReadWord(line, 1, FillTable, fill))
    {
        material.SetFillMode(fill);
    }
}

void ReadAlphaBlend(StaticMaterial& material, const ScriptNode& line)
{
    // The line itself turns blending on, even with no words after it. "AlphaBlend ONE ZERO" stores
    // 1 and 0, while "AlphaBlend ONE" sets the source factor and leaves the destination as it was.
    material.SetFlag(StaticMaterial::FlagAlphaBlend, true);
    int blend = 0;
    if (ReadWord(line, 1, BlendTable, blend))
    {
        material.SetSrcBlend(blend);
        if (ReadWord(line, 2, BlendTable, blend))
        {
            material.SetDestBlend(blend);
        }
    }
}

void ReadAlphaFunc(StaticMaterial& material, const ScriptNode& line)
{
    int compare = 0;
    if (ReadWord(line, 1, CompareTable, compare))
    {
        material.SetAlphaFunc(compare);
    }
}

void ReadAlphaTest(StaticMaterial& material, const ScriptNode& line)
{
    // The keyword alone enables the test and keeps the present reference value. With a number, 128
    // is stored as it is and 300 becomes 255.
    material.SetFlag(StaticMaterial::FlagAlphaTest, true);
    if (line.IsNumber(1))
    {
        material.SetAlphaRef(std::min(line.GetInt(1), MaxAlphaRef));
    }
}

void ReadZWrites(StaticMaterial& material, const ScriptNode& line)
{
    // Without a number the flag keeps the value it had, which may come from the parent, so a bare
    // "ZWrites" does not mean on. ZEnable and Fog follow the same rule.
    if (line.IsNumber(1))
    {
        material.SetFlag(StaticMaterial::FlagZWrites, line.GetBool(1));
    }
}

void ReadZEnable(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsNumber(1))
    {
        material.SetFlag(StaticMaterial::FlagZEnable, line.GetBool(1));
    }
}

void ReadCullMode(StaticMaterial& material, const ScriptNode& line)
{
    int cull = 0;
    if (ReadWord(line, 1, CullTable, cull))
    {
        material.SetCullMode(cull);
    }
}

void ReadPointSize(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsNumber(1))
    {
        material.SetPointSize(line.GetFloat(1));
    }
}

void ReadDepthBias(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsNumber(1))
    {
        material.SetDepthBias(line.GetFloat(1));
    }
}

void ReadAmbient(StaticMaterial& material, const ScriptNode& line)
{
    // A line without three numbers still has an effect: it sets white, not the colour inherited
    // from a parent. Diffuse and Specular do likewise.
    material.SetAmbient(ReadColourOr(line, Colour(1.0f, 1.0f, 1.0f, 1.0f)));
}

void ReadDiffuse(StaticMaterial& material, const ScriptNode& line)
{
    material.SetDiffuse(ReadColourOr(line, Colour(1.0f, 1.0f, 1.0f, 1.0f)));
}

void ReadSpecular(StaticMaterial& material, const ScriptNode& line)
{
    material.SetSpecular(ReadColourOr(line, Colour(1.0f, 1.0f, 1.0f, 1.0f)));
}

void ReadEmissive(StaticMaterial& material, const ScriptNode& line)
{
    // The fallback here is zero in all four components, so a malformed line makes the surface emit
    // nothing, where the other three colours fall back to white.
    material.SetEmissive(ReadColourOr(line, Colour(0.0f, 0.0f, 0.0f, 0.0f)));
}

void ReadSpecularPower(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsNumber(1))
    {
        // A power of 0 is stored as 1 and one of 200 as 127.
        material.SetSpecularPower(std::clamp(line.GetFloat(1), MinSpecularPower, MaxSpecularPower));
    }
}

void ReadTransparency(StaticMaterial& material, const ScriptNode& line)
{
    // GetFloat reads a missing or non-numeric value as 0.
    material.SetTransparency(std::clamp(line.GetFloat(1), 0.0f, 1.0f));
}

void ReadCollision(StaticMaterial& material, const ScriptNode& line)
{
    material.SetFlag(StaticMaterial::FlagCollision, line.GetSwitch(1));
}

void ReadFog(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsNumber(1))
    {
        material.SetFlag(StaticMaterial::FlagFog, line.GetBool(1));
    }
}

void ReadFogColour(StaticMaterial& material, const ScriptNode& line)
{
    // Set without a form check: a line that lacks three numbers gives opaque white fog.
    material.SetFogColour(ReadPackedColour(line));
}

void ReadFogStartDistance(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsNumber(1))
    {
        material.SetFogStartDistance(line.GetFloat(1));
    }
}

void ReadFogEndDistance(StaticMaterial& material, const ScriptNode& line)
{
    if (line.IsNumber(1))
    {
        material.SetFogEndDistance(line.GetFloat(1));
    }
}

// Ties a body keyword to the function that reads its line. The shared signature lets ParseBody
// call any reader without knowing which setting it changes, so a new setting needs a reader and a
// table row.
struct BodyKeyword
{
    const char* keyword;
    // Called once token 0 has matched, so a reader's values start at token 1. It may throw, as
    // ReadVideoFile does, and LoadDefinition catches that.
    void (*read)(StaticMaterial& material, const ScriptNode& line);
};

// body-keywords: a line is tested against these in this order; the first
// keyword that matches reads it, and a reader skips a line whose values do
// not have its form.
constexpr std::array<BodyKeyword, 27> BodyKeywords = {{
    {"TextureMap", &ReadTextureMap},
    {"VideoFile", &ReadVideoFile},
    {"NormalMap", &ReadNormalMap},
    {"VertexColour", &ReadVertexColour},
    {"Lit", &ReadLit},
    {"VertexShader", &ReadVertexShader},
    {"PixelShader", &ReadPixelShader},
    {"FillMode", &ReadFillMode},
    {"AlphaBlend", &ReadAlphaBlend},
    {"AlphaFunc", &ReadAlphaFunc},
    {"AlphaTest", &ReadAlphaTest},
    {"ZWrites", &ReadZWrites},
    {"ZEnable", &ReadZEnable},
    {"CullMode", &ReadCullMode},
    {"PointSize", &ReadPointSize},
    {"DepthBias", &ReadDepthBias},
    {"Ambient", &ReadAmbient},
    {"Diffuse", &ReadDiffuse},
    {"Specular", &ReadSpecular},
    {"Emissive", &ReadEmissive},
    {"SpecularPower", &ReadSpecularPower},
    {"Transparency", &ReadTransparency},
    {"Collision", &ReadCollision},
    {"Fog", &ReadFog},
    {"FogColour", &ReadFogColour},
    {"FogStartDistance", &ReadFogStartDistance},
    {"FogEndDistance", &ReadFogEndDistance},
}};

// The definition line's form: "Material" "name" [":" "parent"], with at
// most a comment after the last token. False for any other form.
bool ReadDefinitionForm(const ScriptNode& line, String& name, String& parent, bool& hasParent)
{
    // A comment at the end is a token too: a keyword, a name and a comment make 3 tokens, which
    // count as 2 here.
    int count = line.GetTokenCount();
    if (count > 0 && line.IsComment(count - 1))
    {
        --count;
    }
    if (count == 2 && line.IsString(1))
    {
        name = line.GetString(1);
        // parent is not written in this form, so the caller must look at hasParent before using
        // it.
        hasParent = false;
        return true;
    }
    // The count is tested first so that tokens 2 and 3 exist before they are read; the result of
    // GetToken(2) is dereferenced at once.
    if (count == 4 && line.IsString(1) && line.GetToken(2)->kind == ScriptTokenType::Operator &&
        line.GetText(2) == ":" && line.IsString(3))
    {
        name = line.GetString(1);
        parent = line.GetString(3);
        hasParent = true;
        return true;
    }
    return false;
}

// With no graphics device the answer is false, so materials read then start without default
// shaders.
bool ShadersEnabled()
{
    const GraphicsDevice* graphics = GraphicsDevice::GetInstance();
    return graphics != nullptr && graphics->AreShadersEnabled();
}

} // namespace

MaterialFile::~MaterialFile()
{
    std::vector<MaterialFileEntry> old;
    // The list is emptied before the first Release, so nothing reached from a release can find an
    // entry whose material is going away.
    old.swap(entries);
    // A container that is gone has deleted its materials whatever their counts, so without one the
    // pointers must not be used and there is nothing to give back.
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        for (const MaterialFileEntry& entry : old)
        {
            materials->Release(entry.material);
        }
    }
}

bool MaterialFile::Load(const String& name)
{
    // The name comes without its extension: "Rock" opens "Rock.mtrl", and "Rock" is then the
    // prefix of the names registered from it.
    const String path = name + ".mtrl";
    ScriptParser parser;
    if (!parser.Load(path.GetText()))
    {
        return false;
    }
    return LoadMaterial(name, parser.GetRoot());
}

bool MaterialFile::LoadMaterial(const String& prefix, const ScriptNode* firstLine)
{
    for (const ScriptNode* line = firstLine; line != nullptr; line = line->GetNextSibling())
    {
        if (!line->IsKeyword(0, "Material") && !line->IsKeyword(0, "AnimatedMaterial"))
        {
            continue;
        }
        if (!LoadDefinition(prefix, *line))
        {
            // The first definition that fails ends the load. The ones read before it stay in
            // entries and can still be looked up.
            return false;
        }
    }
    return true;
}

// A failure before the entry is recorded gives back any reference taken on the parent and leaves
// no entry. A failure in the body comes after that point: the result is false, but the material
// stays registered and recorded, with the settings read so far.
bool MaterialFile::LoadDefinition(const String& prefix, const ScriptNode& line)
{
    const bool animated = line.IsKeyword(0, "AnimatedMaterial");
    String name;
    String parentName;
    bool hasParent = false;
    if (!ReadDefinitionForm(line, name, parentName, hasParent))
    {
        LogLine("Unexpected tokens in material definition");
        return false;
    }
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (materials == nullptr)
    {
        return false;
    }

    MaterialResource* parent = nullptr;
    // GetMaterial adds a reference and FindMaterial does not; this remembers which one supplied
    // the parent, so that the ways out below release just what was taken.
    bool parentCounted = false;
    if (hasParent)
    {
        try
        {
            parent = GetMaterial(parentName);
            parentCounted = true;
        }
        catch (MaterialFileException)
        {
            // Names registered from files carry a prefix and a suffix, so the container is
            // searched for a name containing the parent's. This search minds case, unlike the one
            // in entries, and takes the first match in name order.
            parent = materials->FindMaterial(parentName);
        }
        if (parent == nullptr)
        {
            LogLine("Error: Unable to find material \"%s\"", parentName.GetText());
            return false;
        }
        const ResourceType wanted = animated ? ResourceType::AnimatedMaterial : ResourceType::StaticMaterial;
        // The types must agree because the settings are copied below through a static_cast of both
        // materials to the same class.
        if (parent->GetResourceType() != wanted)
        {
            if (parentCounted)
            {
                materials->Release(parent);
            }
            if (animated)
            {
                LogLine("Animated material \"%s\" cannot inherit non-animated material \"%s\"", name.GetText(),
                        parentName.GetText());
            }
            else
            {
                LogLine("Static material \"%s\" cannot inherit non-static material \"%s\"", name.GetText(),
                        parentName.GetText());
            }
            return false;
        }
    }

    // Definition "Wet" in file "Rock" is registered as "RockWet" plus the suffix, while its entry
    // keeps the plain "Wet" that parents and frames are looked up by.
    const String registered = prefix + name + materials->GetUniqueSuffix();
    MaterialResource* material = materials->CreateMaterial(registered, animated ? AnimatedTypeName : StaticTypeName);
    if (material == nullptr)
    {
        // Only a name made elsewhere without a suffix can be in the way.
        if (parentCounted)
        {
            materials->Release(parent);
        }
        LogLine("Error: Unable to create material \"%s\"\r\n", registered.GetText());
        return false;
    }
    // The parent's settings are copied before the body is read, so the body's lines override what
    // was inherited.
    if (parent != nullptr)
    {
        if (animated)
        {
            *static_cast<AnimatedMaterial*>(material) = *static_cast<AnimatedMaterial*>(parent);
        }
        else
        {
            *static_cast<StaticMaterial*>(material) = *static_cast<StaticMaterial*>(parent);
        }
        // The parent was needed just for the copy, so its reference goes back here.
        if (parentCounted)
        {
            materials->Release(parent);
        }
    }
    else if (!animated)
    {
        // A static material without a parent starts lit and, where shaders are on, with the
        // default shaders; one with a parent takes the parent's values instead. This precedes
        // ParseBody so that the body can still switch lighting off or name other shaders.
        auto* fresh = static_cast<StaticMaterial*>(material);
        fresh->SetFlag(StaticMaterial::FlagLit, true);
        if (ShadersEnabled())
        {
            if (const VertexShaderContainer* vertexShaders = VertexShaderContainer::GetInstance())
            {
                fresh->SetVertexShader(vertexShaders->GetDefaultShader());
            }
            if (const PixelShaderContainer* pixelShaders = PixelShaderContainer::GetInstance())
            {
                fresh->SetPixelShader(pixelShaders->GetDefaultShader());
            }
        }
    }
    // The entry takes over the creation reference before any child line is read, so the destructor
    // also releases a material whose body throws. It also means an animated material can find
    // itself by name in ParseFrames, where AddFrame refuses it.
    entries.push_back(MaterialFileEntry{material, name});

    if (animated)
    {
        auto* sequence = static_cast<AnimatedMaterial*>(material);
        ParseFrames(*sequence, name, line.GetFirstChild());
        // Reset waits until the frames have been added. Unusable frame lines are skipped inside
        // ParseFrames, so they do not make an animated definition fail.
        sequence->Reset();
        return true;
    }
    try
    {
        ParseBody(*static_cast<StaticMaterial*>(material), line.GetFirstChild());
    }
    catch (...)
    {
        // A second video, or a video that no path could open: what the video
        // lookup throws is its own affair, and any of it ends this load.
        LogLine("Error in material definition");
        return false;
    }
    return true;
}

void MaterialFile::ParseBody(StaticMaterial& material, const ScriptNode* firstLine)
{
    for (const ScriptNode* line = firstLine; line != nullptr; line = line->GetNextSibling())
    {
        // One reader at most handles a line, and a line with an unknown keyword is passed over in
        // silence. Lines are applied in file order, so a second CullMode replaces the first,
        // whereas a second TextureMap adds another stage.
        for (const BodyKeyword& keyword : BodyKeywords)
        {
            if (line->IsKeyword(0, keyword.keyword))
            {
                keyword.read(material, *line);
                break;
            }
        }
    }
}

void MaterialFile::ParseFrames(AnimatedMaterial& material, const String& name, const ScriptNode* firstLine)
{
    for (const ScriptNode* line = firstLine; line != nullptr; line = line->GetNextSibling())
    {
        // A frame line needs a quoted name and then a number; any other line is skipped without a
        // message.
        if (!line->IsKeyword(0, "MaterialFrame") || !line->IsString(1) || !line->IsNumber(2))
        {
            continue;
        }
        const String frameName = line->GetString(1);
        // FindEntry takes no reference, so there is none to give back on the paths below.
        Material* frame = FindEntry(frameName);
        if (frame == nullptr)
        {
            // A frame shows a definition read before it; a name read later,
            // or never, has nothing to show yet.
            LogLine("Warning: Animated material \"%s\" skips frame \"%s\", no such material read before it\r\n",
                    name.GetText(), frameName.GetText());
            continue;
        }
        if (!material.AddFrame(frame, line->GetFloat(2)))
        {
            LogLine("Error: Animated material \"%s\" cannot show \"%s\" as a frame, it is or contains the "
                    "animated material\r\n",
                    name.GetText(), frameName.GetText());
        }
    }
}

// Compares definition names, without prefix or suffix and without regard to case. The search runs
// in reading order, so when two definitions share a name the first one read is found. No reference
// is added.
MaterialResource* MaterialFile::FindEntry(const String& name) const
{
    for (const MaterialFileEntry& entry : entries)
    {
        if (entry.name.CompareNoCase(name.GetText()) == 0)
        {
            return entry.material;
        }
    }
    return nullptr;
}

MaterialResource* MaterialFile::GetMaterial(const String& name)
{
    MaterialResource* material = FindEntry(name);
    if (material == nullptr)
    {
        // Thrown before any count changes, so a caller that catches it has nothing to release.
        throw MaterialFileException::NoSuchMaterial;
    }
    // This reference is the caller's, to be given back through the MaterialContainer; the one held
    // by the entry stays separate.
    material->SetReferenceCount(material->GetReferenceCount() + 1);
    return material;
}

MaterialResource* MaterialFile::GetOrCreateMaterial(const String& name)
{
    try
    {
        return GetMaterial(name);
    }
    catch (MaterialFileException)
    {
        LogLine("Warning: MaterialFile::GetOrCreateMaterial(), unable to find material %s\r\n", name.GetText());
        MaterialContainer* materials = MaterialContainer::GetInstance();
        if (materials == nullptr || materials->GetDefaultMaterial() == nullptr)
        {
            return nullptr;
        }
        // The copy carries its creation reference, so the caller owns one just as when the name is
        // found. It is not added to entries: asking again for the same missing name logs again and
        // makes another copy.
        return materials->CreateCopy(materials->GetDefaultMaterial()->GetName(), nullptr);
    }
}

void MaterialFile::ReadColour(const ScriptNode& line, Colour& colour)
{
    // All three components must be numbers, or colour is left untouched; the callers rely on this
    // to keep the default they put in beforehand.
    if (!line.AreNumbers(1, 3))
    {
        return;
    }
    // Alpha starts at 0, not at the caller's default: "1 0.5 0.25" gives alpha 0 even where the
    // fallback was opaque white, and a fourth number replaces it.
    colour = Colour(line.GetFloat(1), line.GetFloat(2), line.GetFloat(3), 0.0f);
    if (line.IsNumber(4))
    {
        colour.a = line.GetFloat(4);
    }
}

} // namespace velmar
