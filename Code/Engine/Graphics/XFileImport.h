// XFileImport: what the X-file reader has in place of D3DX's mesh loader and
// its in-place optimiser; the only code that sees Assimp and meshoptimizer.
//
// Load reads a text, binary or MSZIP-compressed ".x" file image into one
// mesh as D3DX gives it: every frame's transform applied, the file's own
// left-handed coordinates, clockwise front faces and texture coordinates as
// written, polygons cut into fans from their first corner, a vertex for each
// distinct combination of position, normal, texture coordinates and colour
// that a face corner uses (so vertices split where a face's normal or
// texture coordinate differs), one attribute id per face indexing the X-file
// materials, and each material's texture file name. Skin weights and
// animations in the file are ignored.
//
// Assimp hands an X file back right-handed, counter-clockwise, with v
// turned to 1 - v, and as a tree of frames with one mesh per material; Load
// reverses each of those. The importer runs in a child process: it is a
// large parser of outside data that can crash on malformed files, and a bad
// model must fail its load, not end the player. Its slow paths on malformed
// files (seconds, for counts far beyond the data) are its own; the fuzz
// target bounds them with a time limit so that they read as failed loads.
//
// Optimise is OptimizeInplace with its three flags: compaction (vertices no
// face uses are dropped), attribute sort (faces grouped by attribute id in
// ascending order, stable within an id) and vertex-cache order (the faces of
// each id reordered for the post-transform cache, and the vertices renumbered
// in the order the faces first use them). Whatever the flags, it leaves an
// attribute table: one range per run of equal ids in face order, with the
// smallest vertex index the run uses and the count up to its largest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar
{

struct XFileVertex
{
    float position[3] = {};
    float normal[3] = {};
    float textureCoords[2] = {};
    // ARGB as the device packs it (blue in the lowest byte).
    uint32_t colour = 0;
};

struct XFileMaterial
{
    // As written in the file; empty when the material names no texture.
    std::string textureName;
};

struct XFileAttributeRange
{
    uint32_t attributeId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
};

struct XFileMeshData
{
    // Which vertex fields the file has; the others are 0 in every vertex.
    bool hasNormals = false;
    bool hasTextureCoords = false;
    bool hasColours = false;
    std::vector<XFileVertex> vertices;
    // Three per face, each below the vertex count.
    std::vector<uint32_t> indices;
    // One per face; normally below the material count, but nothing makes it so.
    std::vector<uint32_t> attributes;
    std::vector<XFileMaterial> materials;
    // Filled by Optimise.
    std::vector<XFileAttributeRange> attributeTable;
};

class XFileImport
{
public:
    enum OptimiseFlag : uint32_t
    {
        OptimiseCompact = 0x1,
        OptimiseAttributeSort = 0x2,
        OptimiseVertexCache = 0x4,
    };

    // The mesh of the file image. False, with the reason in error, when the
    // image is not an X file, the importer rejects it or fails, or, with a
    // time limit (milliseconds; 0, the player's, is none), takes longer.
    static bool Load(const uint8_t* image, size_t size, XFileMeshData& mesh, std::string& error,
                     int timeLimitMs = 0);
    static void Optimise(XFileMeshData& mesh, uint32_t flags);
};

} // namespace velmar
