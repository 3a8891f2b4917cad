// MaterialFile: the reader of material definitions, from a ".mtrl" file or
// from an inline block of another definition file (a scene graph's
// "BillboardMaterials").
//
// A reader is normally a local of the loader that needs it. Each definition
// it reads is created in the material container under prefix + name + the
// container's unique suffix, and kept in the reader's list under the name as
// written, in reading order; later definitions (parents, animation frames)
// and the loader's lookups find earlier ones there, by name in any letter
// case, first match. The list holds each material's creation reference and
// the destructor gives them back, so a material lives on only while someone
// else took a reference of its own.
//
// Format, one statement per line of the definition-file parser:
//
//     Material "Rock"                    // lit, default settings
//     {
//         TextureMap "rock.dds"
//         {
//             AddressU CLAMP             // stage lines: MipMaps, Mag/Min/
//         }                              // MipFilter, AddressU/V/W,
//         Diffuse 0.5 0.5 0.5 1          // BorderColour, TextureCoords
//         AlphaBlend ONE INVSRCALPHA
//     }
//     Material "WetRock" : "Rock"        // a copy of Rock, then its body
//     AnimatedMaterial "Flicker"
//     {
//         MaterialFrame "Rock" 0.5
//         MaterialFrame "WetRock" 0.5
//     }
//
// The body keywords, their values and the words of the value tables are in
// MaterialFile.cpp beside the code that reads them. Words in tables match in
// any letter case and must be unquoted; a word not in its table gives the
// table's fallback, and a line that fits no keyword or form is skipped
// without a message. The errors that end a load are logged without a line
// end of their own (the texts are the ones content authors know from the
// log); definitions read before an error stay in the container and in the
// list. A frame that cannot be shown (a name not read before it, or the
// material itself) is logged and skipped, and the load goes on.
#pragma once

#include "Foundation/String.h"

#include <vector>

namespace velmar
{

class AnimatedMaterial;
class Colour;
class MaterialResource;
class ScriptNode;
class StaticMaterial;

// One definition read: its material with the creation reference, and its
// name as written (without prefix or suffix).
struct MaterialFileEntry
{
    MaterialResource* material = nullptr;
    String name;
};

class MaterialFile
{
public:
    MaterialFile() = default;
    ~MaterialFile();

    MaterialFile(const MaterialFile&) = delete;
    MaterialFile& operator=(const MaterialFile&) = delete;

    // Reads name + ".mtrl" through the file manager and loads its top-level
    // lines with LoadMaterial, name as the prefix. False, with nothing
    // logged, when the file cannot be read or parsed; false when loading
    // fails.
    bool Load(const String& name);
    // Loads the definition lines from firstLine through all its following
    // siblings (null: none). False at the first error, the lines after it
    // not read.
    bool LoadMaterial(const String& prefix, const ScriptNode* firstLine);

    // The first entry of that name in any letter case, with one more
    // reference; throws MaterialFileException::NoSuchMaterial when there is
    // none.
    MaterialResource* GetMaterial(const String& name);
    // GetMaterial, or (with a logged warning) a fresh copy of the container's
    // default material with one reference for the caller.
    MaterialResource* GetOrCreateMaterial(const String& name);

    const std::vector<MaterialFileEntry>& GetEntries() const { return entries; }

    // Red, green and blue from tokens 1 to 3 with alpha 0, then alpha from a
    // numeric token 4; colour is left as the caller prepared it when tokens
    // 1 to 3 are not all numbers.
    static void ReadColour(const ScriptNode& line, Colour& colour);

private:
    bool LoadDefinition(const String& prefix, const ScriptNode& line);
    // The entry's material without a reference, or null.
    MaterialResource* FindEntry(const String& name) const;
    // Throws what the video lookup throws, and MaterialFileException
    // SecondVideo.
    void ParseBody(StaticMaterial& material, const ScriptNode* firstLine);
    // name is the definition's, for the messages.
    void ParseFrames(AnimatedMaterial& material, const String& name, const ScriptNode* firstLine);

    std::vector<MaterialFileEntry> entries;
};

} // namespace velmar
