// ModelFile: the reader of the engine's own ".model" mesh files.
//
// Little-endian throughout (u32, f32). A 128-byte header: magic "MODEL1.01"
// NUL-padded to 16 bytes; vertex, index, bone and subset counts; flags for
// positions, normals, tangents, binormals (each 0 or not), the number of
// texture-coordinate sets (0, 1, 2), colours, and bone influences per vertex
// (0: no skin data, 1 to 4: skin data present, 5 or more rejected); the file
// offsets of the vertex, index, bone, bone-link and subset blocks; 48 bytes
// reserved. Blocks:
//   vertex     per vertex, each only when present: position 3 f32, normal,
//              tangent, binormal 3 f32 each, set 0 and set 1 2 f32 each,
//              colour u32, bone indices 4 u8, weights 4 f32 (the last two
//              when skinned)
//   index      u16 when there are at most 65536 vertices, else u32
//   bone       80 bytes: name (32, NUL-terminated) and the offset matrix as
//              12 f32, rows m11..m13, m21..m23, m31..m33, m41..m43
//   bone link  8 bytes: bone index i32, parent i32 (-1 for the root)
//   subset     52 bytes: material name (32, NUL-terminated), strip flag
//              (0 list, else strip), minimum index, vertex count, start
//              index, primitive count (u32 each)
//
// The file is trusted with nothing: before any of it is read into the mesh,
// every block must lie inside the file, every name must end within its
// field, every index must name a vertex, every subset must draw indices and
// vertices that exist, every influencing bone index must name a bone, and
// the bone links must name each bone once with each parent before its child
// and the root first (parent -1). A file that breaks any of these loads
// nothing and logs one "Error: ModelFile::CreateModelMesh(), " line naming
// the file and what is wrong.
#pragma once

#include "Graphics/IModelFile.h"
#include "Graphics/ModelMesh.h"

#include <cstddef>
#include <cstdint>

namespace velmar
{

class ModelFile : public IModelFile, public ModelMesh
{
public:
    static constexpr size_t HeaderSize = 128;
    static constexpr size_t BoneRecordSize = 80;
    static constexpr size_t BoneLinkRecordSize = 8;
    static constexpr size_t SubsetRecordSize = 52;
    static constexpr size_t NameFieldSize = 32;

    // ".model" appended when the lower-cased path has none; false when the
    // file is missing (nothing logged) or invalid (logged).
    bool Load(const String& path) override;
    // Reads a whole file image into this mesh; on false the mesh is empty.
    bool CreateModelMesh(const uint8_t* image, size_t size);

private:
    struct Header;

    // What is wrong with the image, or null when it can be read.
    const char* Validate(const Header& header, const uint8_t* image, size_t size) const;
    void ReadVertices(const Header& header, const uint8_t* image);
    void ReadIndices(const Header& header, const uint8_t* image);
    void ReadBones(const Header& header, const uint8_t* image);
    void ReadSubsets(const Header& header, const uint8_t* image);
};

} // namespace velmar
