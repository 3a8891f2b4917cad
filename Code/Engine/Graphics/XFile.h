// XFile: the reader of DirectX ".x" files, the second mesh reader a model
// loads from (the first reads ".model" files).
//
// An X file gives a static mesh: the whole file as one mesh with the frame
// transforms applied, in the file's own left-handed coordinates with
// clockwise front faces, optimised once (unused vertices dropped, faces
// grouped by material, each group ordered for the vertex cache) so that each
// X-file material becomes one subset and one draw. Every subset carries a
// material made here: the material named by the X-file material's texture
// file name (shared with every other file naming that texture), or a copy of
// "+Default" when it names none, with the shaders chosen by whether the mesh
// has texture coordinates. A subset whose material id has no X-file material
// behind it gets a "+Default" copy too, and a warning. Bones and skinning
// come only from ".model" files: skin weights in an X file are ignored.
//
// The file is read and optimised through XFileImport, which alone sees the
// libraries behind it; this class copies the result into the ModelMesh
// fields as a D3DX mesh would be copied: ReadVertices, ReadIndices,
// ReadBones, ReadSubsets, in that order. The reader holds a reference on
// every material it made or took, given back by its destructor; the
// subsets hold their own.
#pragma once

#include "Graphics/IModelFile.h"
#include "Graphics/ModelMesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class MaterialResource;
struct XFileMeshData;

class XFile : public IModelFile, public ModelMesh
{
public:
    XFile();
    ~XFile() override;

    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;

    // Loads the file at the path (".x" appended when the lower-cased path has
    // none) through the file manager; false when it is missing or invalid.
    bool Load(const String& path) override;
    // Reads the file image; false when the importer rejects it.
    bool LoadFromMemory(const uint8_t* image, size_t size);

    // The copy steps of LoadFromMemory, on the imported mesh.
    bool ReadVertices();
    bool ReadIndices();
    bool ReadBones();
    bool ReadSubsets();

    const std::vector<MaterialResource*>& GetCreatedMaterials() const { return createdMaterials; }

private:
    void ReleaseMaterials();

    std::unique_ptr<XFileMeshData> imported;
    std::vector<MaterialResource*> createdMaterials;
};

} // namespace velmar
