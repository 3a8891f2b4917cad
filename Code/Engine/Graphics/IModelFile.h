// IModelFile: the interface of the mesh readers that a model loads from.
//
// A reader is also the ModelMesh it reads into (ModelFile for ".model" files,
// XFile for ".x" files): Load fills the mesh from the file at the path, and
// the model builds its buffers from the mesh and then deletes the reader.
// Load returns false when the file is missing or invalid; an invalid file has
// logged why.
#pragma once

namespace velmar
{

class String;

class IModelFile
{
public:
    virtual ~IModelFile() = default;

    virtual bool Load(const String& path) = 0;
};

} // namespace velmar
