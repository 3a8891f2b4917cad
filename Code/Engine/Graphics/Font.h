// Font: one bitmap font at one size (resource type 9), held by the font
// container (the TextRenderer) and loaded by name.
//
// Load reads "Fonts/" + name + ".font" (FontFile.h: the glyph records and
// the character table) and takes the texture "Fonts/" + name through the
// texture container, with its "Textures/" prefix switched off for that one
// lookup, so ".dds", ".tga" and ".bmp" are probed as for any texture. The
// texture is expected to be DXT5 without mip levels; anything else is
// warned about and used. The font draws with a private copy of
// "+2DTextureVertexColourAlpha" whose one stage holds the texture with CLAMP
// addressing, so every glyph of the font shares one material (and a run of
// text forms one batch).
//
// A code below the table size maps to the glyph its entry names; a code
// beyond the table, or whose entry names no glyph, has none (it advances by
// the default width and draws nothing visible).
//
//     Font* font = FontContainer::GetInstance()->GetFont(String("Courier New_8"));
//     ...
//     FontContainer::GetInstance()->Release(font);
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "Graphics/FontFile.h"

#include <cstdint>

namespace velmar
{

class StaticMaterial;

class Font : public Resource
{
public:
    Font();
    // Gives the material back to the material container.
    ~Font() override;

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False when the file is missing (silently) or is not a valid font
    // (logged); the font is then left without tables or material.
    bool Load(const String& fontName);

    const FontGlyph* FindGlyph(uint32_t code) const { return data.Find(code); }
    float GetDefaultWidth() const { return data.defaultWidth; }
    float GetLineHeight() const { return data.lineHeight; }
    int GetCharacterTableSize() const { return static_cast<int>(data.characterTable.size()); }
    int GetGlyphCount() const { return static_cast<int>(data.glyphs.size()); }
    StaticMaterial* GetMaterial() const { return material; }

private:
    void ReleaseContents();

    FontData data;
    StaticMaterial* material = nullptr;
};

} // namespace velmar
