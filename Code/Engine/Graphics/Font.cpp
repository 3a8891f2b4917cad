// Font: loading a ".font" file with its texture and material. See Font.h.
#include "Graphics/Font.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"

#include <memory>
#include <utility>

namespace velmar
{

namespace
{

// Load drops whatever an earlier load left, reads the whole file into memory, fetches the texture
// and a material copy from their containers, and parses the glyph data last. The material is
// therefore already held when parsing fails, and both failure exits hand it back through
// ReleaseContents, which the destructor shares. A missing texture or material does not fail the
// load, so GetMaterial can return null on a loaded font.
const char* const FontMaterialBase = "+2DTextureVertexColourAlpha";
constexpr int ClampAddress = 1;
constexpr int Dxt5FormatIndex = 5;

struct DamageText
{
    FontFile::Result result;
    const char* text;
};

// What a damaged file is told by; the wrong magic has its own message.
constexpr DamageText DamageTexts[] = {
    {FontFile::Result::TruncatedHeader, "the header is cut short"},
    {FontFile::Result::BadCharacterCount, "the highest character code is not 0 to 65535"},
    {FontFile::Result::BadGlyphCount, "the glyph count is negative"},
    {FontFile::Result::TruncatedTable, "the character table runs past the end of the file"},
    {FontFile::Result::TruncatedGlyphs, "the glyph records run past the end of the file"},
};

const char* DamageTextOf(FontFile::Result result)
{
    for (const DamageText& entry : DamageTexts)
    {
        if (entry.result == result)
        {
            return entry.text;
        }
    }
    // Reached by results without a row in the table.
    return "it cannot be read";
}

// The font texture: "Fonts/" + name, looked up without the "Textures/" prefix.
Texture* GetFontTexture(TextureContainer& textures, const String& name)
{
    // The flag belongs to the shared container, so the caller's setting is saved and put back,
    // even when no texture is found.
    const bool folder = textures.GetTexturesFolderFlag();
    textures.SetTexturesFolderFlag(false);
    Texture* texture = textures.GetTexture(String("Fonts/") + name);
    textures.SetTexturesFolderFlag(folder);
    return texture;
}

} // namespace

Font::Font() : Resource(ResourceType::Font) {}

Font::~Font()
{
    ReleaseContents();
}

void Font::ReleaseContents()
{
    data = FontData();
    if (material != nullptr)
    {
        // The container can already be gone when a font is destroyed late; the pointer is then
        // only cleared.
        if (MaterialContainer* materials = MaterialContainer::GetInstance())
        {
            materials->Release(static_cast<Material*>(material));
        }
        material = nullptr;
    }
}

bool Font::Load(const String& fontName)
{
    ReleaseContents();
    const String path = String("Fonts/") + fontName + ".font";
    FileManager* files = FileManager::GetInstance();
    uint8_t* loaded = nullptr;
    const uint32_t size = files != nullptr ? files->Load(path.GetText(), true, &loaded) : 0;
    // Owns the buffer from here on, so every return below frees it; FontFile::Read still uses it
    // near the end.
    const std::unique_ptr<uint8_t[]> image(loaded);
    if (size == 0 || loaded == nullptr)
    {
        return false;
    }

    TextureContainer* textures = TextureContainer::GetInstance();
    MaterialContainer* materials = MaterialContainer::GetInstance();
    Texture* texture = textures != nullptr ? GetFontTexture(*textures, fontName) : nullptr;
    if (texture != nullptr)
    {
        if (texture->GetFormatIndex() != Dxt5FormatIndex)
        {
            LogLine("Warning: the font %s is not a DXT5\r\n", fontName.GetText());
        }
        if (texture->GetMipLevels() > 1)
        {
            LogLine("Warning: the font %s has mip maps\r\n", fontName.GetText());
        }
    }
    MaterialResource* copy = materials != nullptr ? materials->CreateCopy(String(FontMaterialBase), nullptr) : nullptr;
    // The cast gives null both for a failed copy and for a material of another class. In the
    // second case the copy is still held and must be released here, as ReleaseContents only knows
    // the material member.
    material = dynamic_cast<StaticMaterial*>(copy);
    if (material == nullptr && copy != nullptr)
    {
        materials->Release(copy);
    }
    if (material != nullptr && texture != nullptr)
    {
        material->AddTexture(texture, 0);
        // The stage just added is taken to be the last one: with a single texture the count is 1
        // and the index 0.
        if (TextureStage* stage = material->GetStage(material->GetTextureCount() - 1))
        {
            stage->addressU = ClampAddress;
            stage->addressV = ClampAddress;
            stage->addressW = ClampAddress;
        }
    }
    // The stage holds its own reference; the lookup's goes back.
    if (texture != nullptr)
    {
        textures->Release(texture);
    }

    // Parsed into a local, so a damaged file never leaves half-read tables in data.
    FontData read;
    const FontFile::Result result = FontFile::Read(loaded, size, read);
    if (result == FontFile::Result::BadMagic)
    {
        LogLine("Error: Font::Load(), %s is not a valid file version\r\n", fontName.GetText());
        ReleaseContents();
        return false;
    }
    if (result != FontFile::Result::Ok)
    {
        LogLine("Error: Font::Load(), %s is damaged: %s\r\n", fontName.GetText(), DamageTextOf(result));
        ReleaseContents();
        return false;
    }
    data = std::move(read);
    LogLine("Created font %s\r\n", fontName.GetText());
    return true;
}

} // namespace velmar
