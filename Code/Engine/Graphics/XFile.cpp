// XFile: an imported and optimised X-file mesh copied into the model-mesh
// fields, with a material per subset. See XFile.h.
#include "Graphics/XFile.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexFormat.h"
#include "Graphics/XFileImport.h"

namespace velmar
{

namespace
{

// Stage 0 takes the texture of that name, resolved as the by-name setter
// resolves it (the container's current folder before it, no folder for a
// name that has one of its own, nor for any later name of this load). The
// by-name setter appends a stage; a material shared with an earlier import
// already has its stage 0, which is set again rather than doubled.
void SetFirstTextureByName(StaticMaterial& material, const String& textureName)
{
    // A material without stages takes the append path and is done; the rest of the function
    // replaces stage 0 of one that has it.
    if (material.GetTextureCount() == 0)
    {
        material.AddTextureByName(textureName, 0);
        return;
    }
    TextureContainer* textures = TextureContainer::GetInstance();
    if (textures == nullptr)
    {
        return;
    }
    // Find gives a position of 0 or more when the name holds a slash, as in "wood/oak.png". The
    // folder then stays empty until ReadSubsets puts the caller's folder back after its loop.
    if (textureName.Find("/") >= 0 && !textures->GetCurrentTextureFolder().IsEmpty())
    {
        textures->SetCurrentTextureFolder(String(""));
    }
    Texture* texture = textures->GetTexture(textures->GetCurrentTextureFolder() + textureName);
    // The texture is handed over before the reference from GetTexture is given back, so it is not
    // dropped before the material has it. A null result is set as well and has no reference to
    // release.
    material.SetTexture(0, texture, 0);
    if (texture != nullptr)
    {
        textures->Release(texture);
    }
}

} // namespace

// Defined here because the header only declares XFileMeshData, and the unique_ptr needs the whole
// type to delete it.
XFile::XFile() = default;

XFile::~XFile()
{
    imported.reset();
    ReleaseMaterials();
}

// Gives back one reference per list entry. ReadSubsets adds an entry per subset, so a material
// used by two subsets is listed and released twice.
void XFile::ReleaseMaterials()
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    for (MaterialResource* material : createdMaterials)
    {
        if (materials != nullptr)
        {
            materials->Release(material);
        }
    }
    createdMaterials.clear();
}

bool XFile::Load(const String& path)
{
    const String lower = ToLowerCase(path.GetText());
    // A path that already has ".x" is used in lower case, while one without it keeps its case:
    // "Models/Tree.X" becomes "models/tree.x", but "Models/Tree" becomes "Models/Tree.x".
    const String filePath = lower.Find(".x") >= 0 ? lower : path + ".x";

    FileManager* files = FileManager::GetInstance();
    if (files == nullptr)
    {
        return false;
    }
    uint8_t* image = nullptr;
    const uint32_t size = files->Load(filePath.GetText(), true, &image);
    if (size == 0 || image == nullptr)
    {
        // Covers a buffer that came back with size 0; deleting null does nothing.
        delete[] image;
        return false;
    }
    // Set before the parse, because LoadFromMemory logs this name and ReadSubsets takes the
    // texture folder from it.
    name = filePath.StripExtension();
    const bool loaded = LoadFromMemory(image, size);
    delete[] image;
    return loaded;
}

bool XFile::LoadFromMemory(const uint8_t* image, size_t size)
{
    // A reader is loaded once; a second load starts from an empty mesh
    // rather than appending to the first.
    imported.reset();
    vertices.clear();
    indices.clear();
    subsets.clear();
    primitiveCount = 0;
    vertexFormat = 0;

    // The import fills a local mesh that becomes the member only on success, so after a failure
    // imported stays null and the four copy steps return false.
    auto mesh = std::make_unique<XFileMeshData>();
    std::string reason;
    if (!XFileImport::Load(image, size, *mesh, reason))
    {
        LogLine("Error: XFile::LoadFromMemory(), couldn't read %s: %s\r\n", name.GetText(), reason.c_str());
        return false;
    }
    // Must run before the copy steps: it builds the attribute table that ReadSubsets walks, and it
    // renumbers vertices and indices.
    XFileImport::Optimise(*mesh, XFileImport::OptimiseCompact | XFileImport::OptimiseAttributeSort |
                                     XFileImport::OptimiseVertexCache);
    imported = std::move(mesh);
    // Stops at the first step that fails. ReadVertices has to come before ReadSubsets, which reads
    // the texture-coordinate bit from vertexFormat.
    return ReadVertices() && ReadIndices() && ReadBones() && ReadSubsets();
}

bool XFile::ReadVertices()
{
    if (!imported)
    {
        return false;
    }
    vertexFormat = VertexFormatBits::Position;
    if (imported->hasNormals)
    {
        vertexFormat |= VertexFormatBits::Normal;
    }
    if (imported->hasColours)
    {
        vertexFormat |= VertexFormatBits::Colour;
    }
    if (imported->hasTextureCoords)
    {
        vertexFormat |= VertexFormatBits::TexCoord1;
    }
    // Three indices make a triangle, so 36 indices give 12 primitives.
    primitiveCount = static_cast<uint32_t>(imported->indices.size() / 3);
    vertices.reserve(vertices.size() + imported->vertices.size());
    for (const XFileVertex& source : imported->vertices)
    {
        MeshVertex vertex{};
        vertex.position = Vector3(source.position[0], source.position[1], source.position[2]);
        if (imported->hasNormals)
        {
            vertex.normal = Vector3(source.normal[0], source.normal[1], source.normal[2]);
        }
        if (imported->hasColours)
        {
            vertex.colour = source.colour;
        }
        if (imported->hasTextureCoords)
        {
            vertex.texCoord0 = Vector2(source.textureCoords[0], source.textureCoords[1]);
        }
        vertices.push_back(vertex);
    }
    return true;
}

bool XFile::ReadIndices()
{
    if (!imported)
    {
        return false;
    }
    // Copied without an offset, so the numbers fit only if ReadVertices filled an empty vertex
    // list, as it does after the clearing in LoadFromMemory.
    indices.insert(indices.end(), imported->indices.begin(), imported->indices.end());
    return true;
}

bool XFile::ReadBones()
{
    // X files give static meshes: the bones come only from ".model" files.
    return imported != nullptr;
}

bool XFile::ReadSubsets()
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    TextureContainer* textures = TextureContainer::GetInstance();
    // Leaves before the texture folder is touched, so there is nothing to restore on this path.
    if (!imported || materials == nullptr)
    {
        return false;
    }
    String savedFolder;
    if (textures != nullptr)
    {
        // The current folder belongs to the shared container, so it is saved here and put back
        // after the loop.
        savedFolder = textures->GetCurrentTextureFolder();
        textures->SetCurrentTextureFolder(FolderOf(name.GetText()));
    }

    const bool textured = (vertexFormat & VertexFormatBits::TexCoord1) != 0;
    const uint32_t materialCount = static_cast<uint32_t>(imported->materials.size());
    bool made = true;
    primitiveType = PrimitiveType::TriangleList;
    for (const XFileAttributeRange& range : imported->attributeTable)
    {
        const uint32_t m = range.attributeId;
        // Ids count from 0: with two materials, 0 and 1 are known and 2 is not.
        const bool known = m < materialCount;
        const String textureName(known ? imported->materials[m].textureName.c_str() : "");
        MaterialResource* material = nullptr;
        if (!known)
        {
            // The material list does not reach this id: the subset still draws,
            // with the default look.
            LogLine("Warning: XFile::ReadSubsets(), %s has no material %u of %u for a subset, using a copy of "
                    "+Default\r\n",
                    name.GetText(), m, materialCount);
            material = materials->CreateCopy(String("+Default"), nullptr);
        }
        else if (!textureName.IsEmpty())
        {
            material = materials->GetMaterial(textureName);
        }
        else
        {
            material = materials->CreateCopy(String("+Default"), nullptr);
        }
        if (material == nullptr)
        {
            made = false;
            // Breaks rather than returns, so that the folder is still restored below. Subsets
            // added before this one stay in the list.
            break;
        }
        // Listed as soon as it exists, so the destructor gives the reference back even if a later
        // subset fails.
        createdMaterials.push_back(material);

        // Other kinds of material keep the shaders and textures they came with.
        if (auto* fixed = dynamic_cast<StaticMaterial*>(material))
        {
            fixed->SetVertexShader(String(textured ? "vs_Tex" : "vs_Diffuse"));
            fixed->SetPixelShader(String(textured ? "ps_Tex" : "ps_Col"));
            if (!textureName.IsEmpty())
            {
                SetFirstTextureByName(*fixed, textureName);
            }
        }

        RenderGeometry geometry;
        geometry.SetMaterial(material);
        geometry.primitiveType = PrimitiveType::TriangleList;
        geometry.firstVertex = static_cast<int32_t>(range.vertexStart);
        geometry.vertexCount = static_cast<int32_t>(range.vertexCount);
        // The table counts faces but a draw starts at an index: a range that begins at face 10
        // starts at index 30.
        geometry.startIndex = static_cast<int32_t>(range.faceStart * 3);
        geometry.primitiveCount = static_cast<int32_t>(range.faceCount);
        subsets.push_back(geometry);
    }

    if (textures != nullptr)
    {
        textures->SetCurrentTextureFolder(savedFolder);
    }
    return made;
}

} // namespace velmar
