// Model: loading, drawing per pass, levels of detail and picking. See
// Model.h.
#include "Graphics/Model.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Foundation/ScriptParser.h"
#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/MaterialFile.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/ModelFile.h"
#include "Graphics/PickCone.h"
#include "Graphics/RenderManager.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTargetManager.h"
#include "Graphics/SkinMeshInstance.h"
#include "Graphics/SkinVertices.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclaration.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "Graphics/VertexFormat.h"
#include "Graphics/XFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmar
{

namespace
{

// The cull-mode index of counter-clockwise culling, the materials' default:
// the faces Direct3D draws are then the clockwise ones.
constexpr int CullCounterClockwise = 2;
// The highest index into 65536 vertices is 65535, which still fits in 16 bits; one vertex more and
// CreateIndexBuffer switches to 32-bit indices.
constexpr uint32_t Largest16BitVertexCount = 65536;

// Appends the bytes of a value to a vertex image.
template <typename T>
uint8_t* Put(uint8_t* at, const T& value)
{
    // Copying bytes rather than assigning through a cast pointer lets a value land at any offset,
    // aligned or not.
    std::memcpy(at, &value, sizeof(value));
    // The position just past the value is returned, so that calls chain and the fields pack
    // without gaps.
    return at + sizeof(value);
}

// Goes component by component, so exactly 12 bytes are written whatever else Vector3 may hold.
uint8_t* PutVector(uint8_t* at, const Vector3& v)
{
    at = Put(at, v.x);
    at = Put(at, v.y);
    return Put(at, v.z);
}

uint8_t* PutVector(uint8_t* at, const Vector2& v)
{
    at = Put(at, v.x);
    return Put(at, v.y);
}

// Reader and mesh are one object; the model needs both faces of it.
template <typename Reader>
std::unique_ptr<Reader> MakeReader(IModelFile*& file, ModelMesh*& mesh)
{
    // The two pointers filled here own nothing: both end when the returned reader is destroyed.
    auto reader = std::make_unique<Reader>();
    file = reader.get();
    mesh = reader.get();
    return reader;
}

} // namespace

Model::Model() : Resource(ResourceType::Model) {}

// After a failed Load, Unload has already run; this second run then finds null pointers and empty
// lists and gives nothing back twice.
Model::~Model()
{
    Unload();
}

// Runs in stages: choose a reader by extension, read the mesh, build buffers and materials from
// it, then load the levels of detail. A stage that fails calls Unload, which also gives back
// whatever the earlier stages had acquired.
bool Model::Load(const String& path, uint32_t flags)
{
    baseName = path.StripExtension();
    loadFlags = flags;
    // Lower case makes the extension tests below independent of the caller's spelling:
    // "Crates/Box" becomes "models/crates/box", then "models/crates/box.model". baseName keeps the
    // case it was given.
    String loadPath = ToLowerCase((String("Models/") + path).GetText());

    std::unique_ptr<IModelFile> owner;
    IModelFile* file = nullptr;
    ModelMesh* mesh = nullptr;
    if (loadPath.FindLast(".model") >= 0)
    {
        owner = MakeReader<ModelFile>(file, mesh);
    }
    else if (loadPath.FindLast(".x") >= 0)
    {
        owner = MakeReader<XFile>(file, mesh);
    }
    else if (loadPath.Find(".") >= 0)
    {
        Unload();
        LogLine("Error: Model::Load( %s ), unrecognised file extension\r\n", path.GetText());
        return false;
    }
    else
    {
        loadPath.Append(".model");
        owner = MakeReader<ModelFile>(file, mesh);
    }
    // Must come before CreateFromMesh, which derives both the texture folder and the material
    // file's name from this path.
    SetFilePath(loadPath);

    if (!file->Load(loadPath))
    {
        Unload();
        return false;
    }
    const MeshLoadOptions& options = GetMeshLoadOptions();
    if (options.applyLoadTransform)
    {
        // Applied before anything is built from the mesh, so the bounds, the vertex copy, the
        // device buffer and the skin vertices all hold transformed positions.
        mesh->Transform(options.loadTransform);
    }
    if (!CreateFromMesh(*mesh))
    {
        Unload();
        return false;
    }
    // The source mesh is no longer needed, and freeing it here keeps it from staying in memory
    // while the levels of detail load. From here on file and mesh dangle.
    owner.reset();

    // Stops the recursion: if a ".lod" file named its own model, the level would otherwise read
    // the same file again and load itself without end.
    if ((loadFlags & LevelOfDetailFlag) != 0)
    {
        return true;
    }
    if (!LoadLODModels())
    {
        Unload();
        return false;
    }
    LogLine("Created model %s (%d vertices, %d primitives)\r\n", loadPath.GetText(), static_cast<int>(vertexCount),
            static_cast<int>(primitiveCount));
    return true;
}

// The order matters: welding and sorting change the mesh's vertices, so both must be finished
// before the buffers, skin vertices and skeleton instance are made from it.
bool Model::CreateFromMesh(ModelMesh& mesh)
{
    if (GetMeshLoadOptions().optimiseOnLoad)
    {
        mesh.WeldVertices(false);
    }
    skinned = mesh.HasBones();
    if (skinned)
    {
        // The CPU skinning loops take vertices in runs of equal influence count, so this order has
        // to be in place before the vertices are copied out.
        mesh.SortSkinVertices();
    }
    // The vertex buffer comes first because it sets vertexCount, from which CreateIndexBuffer
    // chooses the index width.
    if (!CreateVertexBufferAndDeclaration(mesh) || !CreateIndexBuffer(mesh))
    {
        return false;
    }
    if (skinned)
    {
        CreateSkinMeshInstance(mesh);
        // These four group sizes tell the skinning loops where each run of vertices ends; they
        // hold only for the sorted order made above.
        std::copy(mesh.influenceCounts, mesh.influenceCounts + 4, influenceCounts);
    }

    // Material texture names are relative to the model's own folder while
    // its materials are made.
    TextureContainer* textures = TextureContainer::GetInstance();
    // The texture container is shared, so its folder settings are saved here and put back once
    // both material steps are done.
    const bool texturesFolder = textures != nullptr && textures->GetTexturesFolderFlag();
    const String textureFolder = textures != nullptr ? textures->GetCurrentTextureFolder() : String("");
    if (textures != nullptr)
    {
        textures->SetTexturesFolderFlag(false);
        textures->SetCurrentTextureFolder(FolderOf(GetFilePath().GetText()));
    }
    BindMaterials(mesh);
    // Needs the finished list 0, since it copies that list's geometry and looks up its materials'
    // names; it also makes its copies while the model's own texture folder is still set.
    CreatePassMaterials();
    if (textures != nullptr)
    {
        textures->SetTexturesFolderFlag(texturesFolder);
        textures->SetCurrentTextureFolder(textureFolder);
    }
    return true;
}

// Packs each vertex with just the fields its format names, in a fixed order that has to agree with
// the element order of the vertex declaration. One pass over the mesh also gathers the bounds and,
// for a skinned model, the skin vertices.
bool Model::CreateVertexBufferAndDeclaration(const ModelMesh& mesh)
{
    vertexCount = static_cast<uint32_t>(mesh.vertices.size());
    // Blend data never goes to the device: skinning runs on the CPU.
    vertexFormat = mesh.vertexFormat & ~(VertexFormatBits::BlendIndices | VertexFormatBits::BlendWeights);

    VertexDeclarationContainer* declarations = VertexDeclarationContainer::GetInstance();
    declaration = declarations != nullptr ? declarations->GetDeclaration(vertexFormat) : nullptr;
    if (declaration == nullptr)
    {
        LogLine("Error: Model::CreateVertexBufferAndDeclaration(), failed to get a vertex declaration with vertex "
                "format %x\r\n",
                vertexFormat);
        return false;
    }
    VertexBufferContainer* buffers = VertexBufferContainer::GetInstance();
    if (buffers == nullptr)
    {
        return false;
    }
    vertexBuffer = buffers->Create(String("VB") + buffers->GetUniqueSuffix(), String(""));
    // The last argument asks for a dynamic buffer when the model is skinned, because its whole
    // contents are rewritten with each new pose.
    if (vertexBuffer == nullptr || !vertexBuffer->Create(static_cast<int>(vertexCount), declaration, skinned))
    {
        return false;
    }

    // The vertices are laid out here, kept as the vertex copy and written to
    // the device whole, so nothing ever reads the buffer back.
    const size_t stride = static_cast<size_t>(vertexBuffer->GetStride());
    // Zero-filled first, so bytes of a stride that no field below covers have a defined value.
    vertexCopy.assign(stride * vertexCount, 0);
    if (skinned)
    {
        skinVertices.assign(vertexCount, SkinVertex());
    }
    bounds.Reset();
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const MeshVertex& vertex = mesh.vertices[i];
        // Each vertex starts from its own multiple of the stride, so a format whose fields fall
        // short of the stride cannot shift the vertices after it.
        uint8_t* at = vertexCopy.data() + stride * i;
        if ((vertexFormat & VertexFormatBits::Position) != 0)
        {
            at = PutVector(at, vertex.position);
            bounds.Extend(vertex.position);
        }
        if ((vertexFormat & VertexFormatBits::Normal) != 0)
            at = PutVector(at, vertex.normal);
        if ((vertexFormat & VertexFormatBits::Tangent) != 0)
            at = PutVector(at, vertex.tangent);
        if ((vertexFormat & VertexFormatBits::Binormal) != 0)
            at = PutVector(at, vertex.binormal);
        if ((vertexFormat & VertexFormatBits::Colour) != 0)
            at = Put(at, vertex.colour);
        if ((vertexFormat & VertexFormatBits::TexCoord1) != 0)
        {
            at = PutVector(at, vertex.texCoord0);
        }
        else if ((vertexFormat & VertexFormatBits::TexCoord2) != 0)
        {
            at = PutVector(at, vertex.texCoord0);
            PutVector(at, vertex.texCoord1);
        }
        // Skin vertex i describes vertex i of the buffer. The skinning loops rely on this match,
        // so neither array may be reordered alone.
        if (skinned)
        {
            SkinVertex& skin = skinVertices[i];
            skin.position = vertex.position;
            skin.normal = vertex.normal;
            skin.tangent = vertex.tangent;
            skin.binormal = vertex.binormal;
            skin.colour = vertex.colour;
            skin.texCoord0 = vertex.texCoord0;
            skin.texCoord1 = vertex.texCoord1;
            for (int m = 0; m < 4; ++m)
            {
                skin.boneIndices[m] = vertex.boneIndices[m];
                skin.weights[m] = vertex.weights[m];
            }
        }
    }
    bounds.Update();

    if (!UploadVertexCopy())
    {
        LogLine("Error: Model::CreateVertexBufferAndDeclaration(), couldn't lock the vertex buffer\r\n");
        return false;
    }
    return true;
}

// The one path by which vertices reach the device, at load and after skinning alike, which keeps
// the buffer equal to the copy that Pick reads.
bool Model::UploadVertexCopy()
{
    if (vertexBuffer == nullptr)
    {
        return false;
    }
    void* data = vertexBuffer->LockAll();
    if (data == nullptr)
    {
        return false;
    }
    // The smaller of the two sizes bounds the copy, so it neither reads past the vertex copy nor
    // writes past the locked memory.
    std::memcpy(data, vertexCopy.data(), std::min<size_t>(vertexCopy.size(), vertexBuffer->GetMemorySize()));
    vertexBuffer->Unlock();
    return true;
}

// Relies on vertexCount being set already. The indices are narrowed or copied into indexCopy first
// and then written to the device in one go.
bool Model::CreateIndexBuffer(const ModelMesh& mesh)
{
    indexCount = static_cast<uint32_t>(mesh.indices.size());
    IndexBufferContainer* buffers = IndexBufferContainer::GetInstance();
    if (buffers == nullptr)
    {
        return false;
    }
    indexBuffer = buffers->Create(String("IB") + buffers->GetUniqueSuffix(), String(""));
    const bool sixteenBit = vertexCount <= Largest16BitVertexCount;
    if (indexBuffer == nullptr || !indexBuffer->Create(static_cast<int>(indexCount), sixteenBit, false))
    {
        return false;
    }
    const size_t indexSize = sixteenBit ? 2 : 4;
    indexCopy.assign(indexSize * indexCount, 0);
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        if (sixteenBit)
        {
            // Narrowing loses nothing for an index below vertexCount, which is at most 65536 on
            // this branch.
            const auto low = static_cast<uint16_t>(mesh.indices[i]);
            std::memcpy(indexCopy.data() + 2 * i, &low, 2);
        }
        else
        {
            std::memcpy(indexCopy.data() + 4 * static_cast<size_t>(i), &mesh.indices[i], 4);
        }
    }
    void* data = indexBuffer->LockAll();
    if (data == nullptr)
    {
        LogLine("Error: Model::CreateIndexBuffer(), couldn't lock the index buffer\r\n");
        return false;
    }
    std::memcpy(data, indexCopy.data(), std::min<size_t>(indexCopy.size(), indexBuffer->GetMemorySize()));
    indexBuffer->Unlock();
    return true;
}

// Turns the mesh's subsets into draw list 0. A subset that already carries a material keeps it;
// the others are matched by position with the mesh's material names.
void Model::BindMaterials(const ModelMesh& mesh)
{
    primitiveCount = mesh.primitiveCount;
    MaterialContainer* materials = MaterialContainer::GetInstance();
    // Missing materials (or a missing file) get defaults with a warning each.
    MaterialFile materialFile;
    materialFile.Load(GetFilePath().StripExtension());

    std::vector<RenderGeometry>& list = passGeometry[0];
    list = mesh.subsets;
    for (size_t i = 0; i < list.size(); ++i)
    {
        RenderGeometry& geometry = list[i];
        if (geometry.GetMaterial() == nullptr)
        {
            // The name list may be shorter than the subset list; a subset beyond its end asks with
            // an empty name instead of reading out of range.
            const String materialName =
                i < mesh.subsetMaterialNames.size() ? mesh.subsetMaterialNames[i] : String("");
            MaterialResource* material = materialFile.GetOrCreateMaterial(materialName);
            geometry.SetMaterial(material);
            if (materials != nullptr)
            {
                // Gives back the reference obtained from the material file, and only after the
                // geometry has been handed the material.
                materials->Release(material);
            }
        }
        // The geometry gets the model's own buffer pointers, so these lists must be cleared before
        // the buffers are released, as Unload does.
        geometry.SetVertexBuffer(vertexBuffer);
        geometry.SetIndexBuffer(indexBuffer);
        geometry.SetVertexDeclaration(declaration);
    }
}

// Lists 1 and 2 start as full copies of list 0, sharing its buffers and index ranges, and then
// have their materials replaced subset by subset. Entry i therefore means the same subset in all
// three lists.
void Model::CreatePassMaterials()
{
    passGeometry[1] = passGeometry[0];
    passGeometry[2] = passGeometry[0];
    MaterialContainer* materials = MaterialContainer::GetInstance();
    // Without a container the copied lists stay as they are, so every pass draws with the normal
    // materials.
    if (materials == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < passGeometry[0].size(); ++i)
    {
        // The geometry knows only the material; the container finds the resource holding it, whose
        // name CreateCopy needs as its base.
        const MaterialResource* held = materials->FindHeldMaterial(passGeometry[0][i].GetMaterial());
        const String base = held != nullptr ? held->GetName() : String("+Default");
        MaterialResource* ambient = materials->CreateCopy(base, "+Ambient");
        MaterialResource* lighting = materials->CreateCopy(base, "+Lighting");
        if (lighting != nullptr)
        {
            // Changes only this model's "+Lighting" copy; the material in list 0 is left as it
            // was.
            lighting->MakeLightingPass();
        }
        passGeometry[1][i].SetMaterial(ambient);
        passGeometry[2][i].SetMaterial(lighting);
        materials->Release(ambient);
        materials->Release(lighting);
    }
}

void Model::CreateSkinMeshInstance(const ModelMesh& mesh)
{
    // A level of detail plays the channels its main model lends it.
    skinInstance = std::make_unique<SkinMeshInstance>((loadFlags & LevelOfDetailFlag) != 0);
    skinInstance->Setup(mesh);
}

// Advancing the skeleton and re-skinning are separate steps, so a frame in which the pose did not
// change costs no vertex work and no upload.
void Model::UpdateAnimation(float seconds)
{
    if (skinInstance == nullptr)
    {
        return;
    }
    skinInstance->Update(seconds);
    UpdateSkinnedVertices();
}

// Skins from the bind pose in skinVertices into vertexCopy and uploads the result, so errors do
// not build up from frame to frame. Picking then meets the posed triangles, while bounds keeps the
// box computed at load.
void Model::UpdateSkinnedVertices()
{
    constexpr uint32_t SkinnedFormat =
        VertexFormatBits::Position | VertexFormatBits::Normal | VertexFormatBits::TexCoord1;
    if (skinInstance == nullptr || skinInstance->GetBoneCount() == 0 || !skinInstance->IsChanged() ||
        vertexFormat != SkinnedFormat || vertexBuffer == nullptr)
    {
        return;
    }
    // Cleared before the size check below, so a pose that check turns away is not tried again
    // until the skeleton changes once more.
    skinInstance->ClearChanged();
    // The first operand is widened to 64 bits, so adding four 32-bit counts cannot wrap round and
    // slip past the check below.
    const uint64_t influenced = static_cast<uint64_t>(influenceCounts[0]) + influenceCounts[1] + influenceCounts[2] +
                                influenceCounts[3];
    // The loops are given no array sizes, so both the source and the destination are checked here
    // for room for all influenced vertices.
    if (influenced > skinVertices.size() || vertexCopy.size() < influenced * SkinnedVertexFloats * sizeof(float))
    {
        return;
    }
    SkinVertices(skinVertices.data(), influenceCounts, skinInstance->GetSkinningMatrices().data(), vertexCopy.data());
    UploadVertexCopy();
}

// Having no ".lod" file, or an empty one, is normal and counts as success. On a failure the levels
// already in the list stay there, and Load's call to Unload gives them back.
bool Model::LoadLODModels()
{
    const String path = String("Models/") + baseName + ".lod";
    FileManager* files = FileManager::GetInstance();
    if (files == nullptr || !files->FileExists(path.GetText()) || files->GetFileSize(path.GetText()) == 0)
    {
        return true;
    }
    ScriptParser parser;
    if (!parser.Load(path.GetText()))
    {
        LogLine("Error: Model::LoadLODModels(), %s", parser.GetErrorText().GetText());
        return false;
    }
    ModelContainer* models = ModelContainer::GetInstance();
    if (models == nullptr)
    {
        return false;
    }

    // Top-level blocks other than LOD are passed over silently, whereas an unknown line inside a
    // LOD block fails the whole load.
    for (const ScriptNode* block = parser.GetRoot(); block != nullptr; block = block->GetNextSibling())
    {
        if (!block->IsKeyword(0, "LOD"))
        {
            continue;
        }
        // Holds a bare pointer with no destructor to release it, so until the level is in the list
        // each way out must give its reference back by hand.
        ModelLevelOfDetail level;
        for (const ScriptNode* line = block->GetFirstChild(); line != nullptr; line = line->GetNextSibling())
        {
            const char* fault = nullptr;
            if (line->IsKeyword(0, "Model"))
            {
                if (!line->IsNonEmptyString(1))
                {
                    fault = "Error: Model::LoadLODModels(), illegal Model command";
                }
                else
                {
                    // A second Model line in a block replaces the first.
                    models->Release(level.model);
                    // The level flag makes the container load the model under different flags from
                    // an ordinary user's, so the two never share one object.
                    level.model = models->GetModel(line->GetString(1), LevelOfDetailFlag);
                    if (level.model == nullptr)
                    {
                        LogLine("Error: Model::LoadLODModels(), couldn't load model %s",
                                line->GetString(1).GetText());
                        return false;
                    }
                }
            }
            else if (line->IsKeyword(0, "Distance"))
            {
                if (line->IsNumber(1))
                {
                    const float distance = line->GetFloat(1);
                    // Stored squared so that SelectLOD can compare without a square root: a
                    // distance of 50 is kept as 2500.
                    level.squaredDistance = distance * distance;
                }
                else
                {
                    fault = "Error: Model::LoadLODModels(), illegal Distance command";
                }
            }
            else if (!line->IsComment(0))
            {
                fault = "Error: Model::LoadLODModels(), illegal command";
            }
            if (fault != nullptr)
            {
                LogLine("%s", fault);
                // This level is not in the list yet, so Unload would not find its reference.
                models->Release(level.model);
                return false;
            }
        }
        // Passes the reference on to the list, from where ReleaseLevelsOfDetail returns it. A
        // block without a Distance line counts from distance 0.
        levelsOfDetail.push_back(level);
    }
    return true;
}

// Searches from the back and takes the first level that fits. With levels at 100 and 2500, an
// input of 900 fails 2500 and takes the first level, 2500 takes the second, and 50 falls through
// to this model. Nothing sorts the list, so this depends on the file naming levels from near to
// far.
Model* Model::SelectLOD(float squaredDistance)
{
    for (auto level = levelsOfDetail.rbegin(); level != levelsOfDetail.rend(); ++level)
    {
        if (level->squaredDistance <= squaredDistance)
        {
            return level->model;
        }
    }
    return this;
}

void Model::Render()
{
    const RenderTargetManager* targets = RenderTargetManager::GetInstance();
    int pass = targets != nullptr ? targets->GetPassMode() : 0;
    // A pass mode without a list of its own draws as the normal pass, which also keeps the array
    // index in range.
    if (pass < 0 || pass >= PassCount)
    {
        pass = 0;
    }
    RenderStateManager* states = RenderStateManager::GetInstance();
    RenderManager* renderer = RenderManager::GetInstance();
    if (states == nullptr || renderer == nullptr)
    {
        return;
    }
    // Light state is applied once for the whole model; only the material changes between subsets.
    states->ApplyLight();
    for (const RenderGeometry& geometry : passGeometry[static_cast<size_t>(pass)])
    {
        states->SetMaterial(geometry.GetMaterial());
        renderer->DrawIndexedPrimitive(geometry);
    }
}

// Walks the subsets of list 0 through the CPU copies, brings each triangle to one winding
// convention and leaves the hit test to IntersectTriangle.
void Model::Pick(const PickCone& cone, IOutput<float>& output) const
{
    if (vertexCopy.empty() || indexCopy.empty() || vertexBuffer == nullptr || indexBuffer == nullptr)
    {
        return;
    }
    const size_t stride = static_cast<size_t>(vertexBuffer->GetStride());
    const size_t indexSize = static_cast<size_t>(indexBuffer->GetIndexSize());
    const size_t indices = indexCopy.size() / indexSize;
    // The stride is checked only afterwards, so the maximum with 1 prevents a division by zero
    // here.
    const size_t vertices = vertexCopy.size() / std::max<size_t>(stride, 1);
    // A position is read as the first three floats of a vertex, so a shorter stride cannot hold
    // one.
    if (stride < 3 * sizeof(float))
    {
        return;
    }
    // Every subset range was checked against the buffers when the mesh was
    // read; the reads below stay inside the copies whatever the reader was.
    const auto position = [&](size_t k, Vector3& out) {
        if (k >= indices)
            return false;
        uint32_t index = 0;
        if (indexSize == 2)
        {
            uint16_t low = 0;
            std::memcpy(&low, indexCopy.data() + 2 * k, 2);
            index = low;
        }
        else
        {
            std::memcpy(&index, indexCopy.data() + 4 * k, 4);
        }
        // The index value comes from file data, so it is checked as well as its place in the list
        // before it is used as an offset.
        if (index >= vertices)
            return false;
        float xyz[3];
        std::memcpy(xyz, vertexCopy.data() + stride * index, sizeof(xyz));
        out = Vector3(xyz[0], xyz[1], xyz[2]);
        return true;
    };

    for (const RenderGeometry& subset : passGeometry[0])
    {
        const Material* material = subset.GetMaterial();
        // Swapping two corners turns the normal round, so that the face this cull mode draws is
        // the one IntersectTriangle accepts. A subset without a material is treated like the
        // default.
        const bool swapForCulling = material == nullptr || material->GetCullMode() == CullCounterClockwise;
        const bool strip = subset.primitiveType == PrimitiveType::TriangleStrip;
        if (!strip && subset.primitiveType != PrimitiveType::TriangleList)
        {
            continue;
        }
        const size_t start = static_cast<size_t>(std::max(subset.startIndex, 0));
        for (int32_t k = 0; k < subset.primitiveCount; ++k)
        {
            // A strip moves on one index per triangle, a list three. From start 6, triangle 2 uses
            // indices 8, 9, 10 in a strip and 12, 13, 14 in a list.
            const size_t first = strip ? start + static_cast<size_t>(k) : start + 3 * static_cast<size_t>(k);
            Vector3 triangle[3];
            if (!position(first, triangle[0]) || !position(first + 1, triangle[1]) ||
                !position(first + 2, triangle[2]))
            {
                // Gives up only the rest of this subset; the following subsets are still tested.
                break;
            }
            // Winding alternates along a strip, so the odd triangles are turned back. Where the
            // culling swap applies too, the two cancel out.
            if (strip && (k & 1) != 0)
            {
                std::swap(triangle[1], triangle[2]);
            }
            if (swapForCulling)
            {
                std::swap(triangle[1], triangle[2]);
            }
            IntersectTriangle(cone, triangle, output);
        }
    }
}

// Cheap rejection comes first: facing, then the cone test, then the distance. Only a triangle that
// passes all three reaches the output.
void Model::IntersectTriangle(const PickCone& cone, const Vector3 triangle[3], IOutput<float>& output) const
{
    const Vector3 normal = TriangleNormal(triangle);
    // Negative when the normal points against the cone's axis. The test below is written negated
    // so that a NaN from a degenerate triangle is rejected too.
    const float denominator = Vector3::Dot(cone.axis, normal);
    // Only the front face, turned towards the cone, counts.
    if (!(denominator < 0.0f) || !IntersectConeTriangle(cone, triangle))
    {
        return;
    }
    // Solves for where the axis meets the triangle's plane; the normal's length cancels out. With
    // the apex at the origin, axis (0, 0, 1), the plane at z = 5 and normal (0, 0, -1), this is -5
    // / -1 = 5.
    const float t = -Vector3::Dot(cone.apex - triangle[0], normal) / denominator;
    // The plane crosses the axis behind the apex.
    if (t < 0.0f)
    {
        return;
    }
    float nearest = Vector3::Dot(triangle[0] - cone.apex, cone.axis);
    nearest = std::min(nearest, Vector3::Dot(triangle[1] - cone.apex, cone.axis));
    nearest = std::min(nearest, Vector3::Dot(triangle[2] - cone.apex, cone.axis));
    // A steep triangle's plane can cross the axis well outside the triangle, closer than any of
    // its corners. With t = 2 and the nearest corner at 4, the result is 4 and the output 16.
    const float value = std::max(t, nearest);
    const float squared = value * value;
    output.Output(&squared);
}

// Emptying the list makes a second call harmless: ModelContainer's destructor calls this ahead of
// time, and Unload runs it again when the model is deleted.
void Model::ReleaseLevelsOfDetail()
{
    ModelContainer* models = ModelContainer::GetInstance();
    for (ModelLevelOfDetail& level : levelsOfDetail)
    {
        if (models != nullptr && level.model != nullptr)
        {
            models->Release(level.model);
        }
    }
    levelsOfDetail.clear();
}

// Can run on a model that is fully loaded, partly loaded or already unloaded. baseName, loadFlags
// and bounds keep their old values, which the next load overwrites.
void Model::Unload()
{
    ReleaseLevelsOfDetail();
    skinInstance.reset();
    skinVertices.clear();
    skinned = false;
    // Cleared ahead of the buffers and the declaration, because every geometry in these lists
    // points at them.
    for (std::vector<RenderGeometry>& list : passGeometry)
    {
        list.clear();
    }
    // A container may already be gone at shutdown; its release is then skipped.
    if (IndexBufferContainer* buffers = IndexBufferContainer::GetInstance(); buffers != nullptr && indexBuffer != nullptr)
    {
        buffers->Release(indexBuffer);
    }
    if (VertexBufferContainer* buffers = VertexBufferContainer::GetInstance();
        buffers != nullptr && vertexBuffer != nullptr)
    {
        buffers->Release(vertexBuffer);
    }
    if (VertexDeclarationContainer* declarations = VertexDeclarationContainer::GetInstance();
        declarations != nullptr && declaration != nullptr)
    {
        declarations->Release(declaration);
    }
    // Set to null even where no container took the reference, so that later calls see an unloaded
    // model: Pick and UploadVertexCopy both test these pointers.
    indexBuffer = nullptr;
    vertexBuffer = nullptr;
    declaration = nullptr;
    vertexCount = 0;
    indexCount = 0;
    primitiveCount = 0;
    vertexFormat = 0;
    std::fill(std::begin(influenceCounts), std::end(influenceCounts), 0u);
    indexCopy.clear();
    vertexCopy.clear();
}

} // namespace velmar
