// ModelFile: checking and reading ".model" files. See ModelFile.h.
#include "Graphics/ModelFile.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"
#include "Graphics/VertexFormat.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace velmar
{

namespace
{

// The magic with its terminator: the field is compared as a C text.
constexpr char Magic[] = "MODEL1.01";
constexpr uint32_t MaxInfluences = 4;
// The last vertex count whose indices are stored in 16 bits.
constexpr uint32_t Largest16BitVertexCount = 65536;

// Assembles the value byte by byte, so neither the host's byte order nor the address's alignment
// matters. Each byte is widened before its shift, since a plain int would overflow on a high byte
// moved up by 24. Bytes 01 00 02 00 give 0x00020001, or 131073.
uint32_t Load32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

int32_t LoadInt32(const uint8_t* bytes)
{
    const uint32_t bits = Load32(bytes);
    int32_t value = 0;
    // Copies the bits instead of converting the value, so FF FF FF FF becomes -1, the parent mark
    // that Validate expects on the root link.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint16_t Load16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

float LoadFloat(const uint8_t* bytes)
{
    const uint32_t bits = Load32(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

Vector3 LoadVector3(const uint8_t* bytes)
{
    return Vector3(LoadFloat(bytes), LoadFloat(bytes + 4), LoadFloat(bytes + 8));
}

Vector2 LoadVector2(const uint8_t* bytes)
{
    return Vector2(LoadFloat(bytes), LoadFloat(bytes + 4));
}

bool HasTerminator(const uint8_t* field)
{
    // The search stops at the field's end, so a name can hold at most 31 characters before its
    // NUL.
    return std::memchr(field, 0, ModelFile::NameFieldSize) != nullptr;
}

String LoadName(const uint8_t* field)
{
    // String reads up to a NUL, so the field must have passed HasTerminator first. Bytes after the
    // first NUL are dropped.
    char text[ModelFile::NameFieldSize] = {};
    std::memcpy(text, field, ModelFile::NameFieldSize);
    return String(text);
}

// The block of count records from offset lies wholly inside the image.
bool BlockFits(uint32_t offset, uint32_t count, uint64_t recordSize, size_t size)
{
    // The sum is done in 64 bits because 32 would wrap: 268435456 bones of 80 bytes come to
    // exactly 5 times 2^32, which would look like an empty block. A count of 0 still needs an
    // offset no greater than the file size.
    return static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * recordSize <= static_cast<uint64_t>(size);
}

} // namespace

// The decoded header together with the layout rules derived from it. Validate and the Read methods
// take record and index sizes from here, so the sizes that are checked are also the ones that are
// read.
struct ModelFile::Header
{
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t boneCount = 0;
    uint32_t subsetCount = 0;
    bool positions = false;
    bool normals = false;
    bool tangents = false;
    bool binormals = false;
    uint32_t textureSets = 0;
    bool colours = false;
    uint32_t influences = 0;
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
    uint32_t boneOffset = 0;
    uint32_t boneLinkOffset = 0;
    uint32_t subsetOffset = 0;

    bool Skinned() const { return influences != 0; }
    // With 65536 vertices the highest index is 65535, which still fits in 16 bits; one more vertex
    // switches the whole block to 32.
    bool SixteenBitIndices() const { return vertexCount <= Largest16BitVertexCount; }
    uint32_t IndexSize() const { return SixteenBitIndices() ? 2 : 4; }
    // Must agree field by field with the walk in ReadVertices. Skin data takes 20 bytes for any
    // influence count from 1 to 4, because all four slots are stored. Position, normal, one
    // texture set and skin give 12 * 2 + 8 + 20 = 52.
    uint32_t VertexRecordSize() const
    {
        const uint32_t vectors = (positions ? 1u : 0u) + (normals ? 1u : 0u) + (tangents ? 1u : 0u) + (binormals ? 1u : 0u);
        return 12 * vectors + (textureSets >= 1 ? 8u : 0u) + (textureSets == 2 ? 8u : 0u) + (colours ? 4u : 0u) +
               (Skinned() ? 20u : 0u);
    }
    // Byte offset of the skin data inside a vertex record.
    uint32_t SkinOffset() const { return VertexRecordSize() - 20; }

    // Does no checking of its own; the caller must have made sure that HeaderSize bytes exist. Any
    // nonzero flag becomes true, so VertexRecordSize can count each flag as one.
    void Read(const uint8_t* image)
    {
        vertexCount = Load32(image + 16);
        indexCount = Load32(image + 20);
        boneCount = Load32(image + 24);
        subsetCount = Load32(image + 28);
        positions = Load32(image + 32) != 0;
        normals = Load32(image + 36) != 0;
        tangents = Load32(image + 40) != 0;
        binormals = Load32(image + 44) != 0;
        textureSets = Load32(image + 48);
        colours = Load32(image + 52) != 0;
        influences = Load32(image + 56);
        vertexOffset = Load32(image + 60);
        indexOffset = Load32(image + 64);
        boneOffset = Load32(image + 68);
        boneLinkOffset = Load32(image + 72);
        subsetOffset = Load32(image + 76);
    }
};

bool ModelFile::Load(const String& path)
{
    String filePath = ToLowerCase(path.GetText());
    // The lower-cased copy serves for the search and is kept when the extension is found;
    // otherwise the extension is added to the path in its original case. "Meshes/Tree.MODEL" opens
    // "meshes/tree.model", while "Meshes/Tree" opens "Meshes/Tree.model".
    if (filePath.Find(".model") < 0)
    {
        filePath = path + ".model";
    }
    FileManager* files = FileManager::GetInstance();
    uint8_t* loaded = nullptr;
    const uint32_t size = files != nullptr ? files->Load(filePath.GetText(), true, &loaded) : 0;
    // Takes ownership before the first return, so the buffer is released on every way out. The
    // mesh keeps no pointer into it, as the readers copy values out.
    const std::unique_ptr<uint8_t[]> image(loaded);
    if (size == 0 || loaded == nullptr)
    {
        return false;
    }
    // Set before the image is parsed because the error lines in CreateModelMesh print it.
    name = filePath.StripExtension();
    return CreateModelMesh(image.get(), size);
}

bool ModelFile::CreateModelMesh(const uint8_t* image, size_t size)
{
    // The length test comes first so that the comparison never reads past a short image. Ten bytes
    // are compared, the NUL included, so a longer version text such as "MODEL1.012" is refused.
    if (image == nullptr || size < sizeof(Magic) || std::memcmp(image, Magic, sizeof(Magic)) != 0)
    {
        LogLine("Error: ModelFile::CreateModelMesh(), %s is not a valid file version\r\n", name.GetText());
        return false;
    }
    if (size < HeaderSize)
    {
        LogLine("Error: ModelFile::CreateModelMesh(), %s is damaged: the header is cut short\r\n", name.GetText());
        return false;
    }
    Header header;
    header.Read(image);
    if (header.influences > MaxInfluences)
    {
        LogLine("Error: ModelFile::CreateModelMesh(), %s has too many bone influences\r\n", name.GetText());
        return false;
    }
    // Every check finishes before the first append, so a rejected image adds nothing to the mesh.
    // The four readers below do no bounds checks and rely on this call.
    if (const char* fault = Validate(header, image, size))
    {
        LogLine("Error: ModelFile::CreateModelMesh(), %s is damaged: %s\r\n", name.GetText(), fault);
        return false;
    }

    ReadVertices(header, image);
    ReadIndices(header, image);
    ReadBones(header, image);
    ReadSubsets(header, image);
    return true;
}

// Goes from the outside in: first the blocks, then the records inside them, since the later loops
// read through offsets that the block tests have already bounded. The first fault found is
// returned as a static text for the caller to log.
const char* ModelFile::Validate(const Header& header, const uint8_t* image, size_t size) const
{
    const uint32_t recordSize = header.VertexRecordSize();
    // Without this test a block of zero-byte records would fit any file, and a tiny file could ask
    // ReadVertices for billions of vertices.
    if (header.vertexCount != 0 && recordSize == 0)
        return "its vertices have no fields";
    if (!BlockFits(header.vertexOffset, header.vertexCount, recordSize, size))
        return "the vertex block lies outside the file";
    if (!BlockFits(header.indexOffset, header.indexCount, header.IndexSize(), size))
        return "the index block lies outside the file";
    if (!BlockFits(header.boneOffset, header.boneCount, BoneRecordSize, size))
        return "the bone block lies outside the file";
    if (!BlockFits(header.boneLinkOffset, header.boneCount, BoneLinkRecordSize, size))
        return "the bone-link block lies outside the file";
    if (!BlockFits(header.subsetOffset, header.subsetCount, SubsetRecordSize, size))
        return "the subset block lies outside the file";

    const uint8_t* indexBlock = image + header.indexOffset;
    for (uint32_t i = 0; i < header.indexCount; ++i)
    {
        const uint32_t index = header.SixteenBitIndices() ? Load16(indexBlock + 2 * static_cast<size_t>(i))
                                                          : Load32(indexBlock + 4 * static_cast<size_t>(i));
        // With no vertices at all, any index is refused here.
        if (index >= header.vertexCount)
            return "an index names no vertex";
    }

    uint64_t primitives = 0;
    for (uint32_t s = 0; s < header.subsetCount; ++s)
    {
        const uint8_t* record = image + header.subsetOffset + SubsetRecordSize * s;
        if (!HasTerminator(record))
            return "a subset's material name has no terminating NUL";
        const bool strip = Load32(record + 32) != 0;
        const uint64_t minimumIndex = Load32(record + 36);
        const uint64_t vertexSpan = Load32(record + 40);
        const uint64_t startIndex = Load32(record + 44);
        const uint64_t subsetPrimitives = Load32(record + 48);
        // A strip needs two indices more than it has triangles, a list three for each. From start
        // 10, four triangles reach index count 16 as a strip and 22 as a list. Zero primitives
        // draw nothing, so an empty strip is not charged the extra two.
        const uint64_t drawn = subsetPrimitives == 0 ? 0 : (strip ? subsetPrimitives + 2 : 3 * subsetPrimitives);
        if (startIndex + drawn > header.indexCount)
            return "a subset's indices lie outside the index block";
        if (minimumIndex + vertexSpan > header.vertexCount)
            return "a subset's vertex range lies outside the vertex block";
        primitives += subsetPrimitives;
    }
    // Subsets may share the same indices, so the index count does not bound this total; it is
    // checked separately to fit a signed 32-bit count.
    if (primitives > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return "its subsets draw too many primitives";

    if (header.Skinned())
    {
        const uint32_t skinOffset = header.SkinOffset();
        for (uint32_t v = 0; v < header.vertexCount; ++v)
        {
            const uint8_t* skin = image + header.vertexOffset + static_cast<size_t>(recordSize) * v + skinOffset;
            for (int m = 0; m < 4; ++m)
            {
                // Only slots above the threshold that SortSkinVertices also uses are checked, so
                // an unused slot may hold any bone number.
                if (LoadFloat(skin + 4 + 4 * m) > InfluenceThreshold && skin[m] >= header.boneCount)
                    return "a skinned vertex names a bone that does not exist";
            }
        }
    }

    // Marks the bones already linked. There are as many links as bones and none may repeat, so a
    // full pass proves that each bone has exactly one link.
    std::vector<bool> linked(header.boneCount, false);
    for (uint32_t b = 0; b < header.boneCount; ++b)
    {
        if (!HasTerminator(image + header.boneOffset + BoneRecordSize * b))
            return "a bone name has no terminating NUL";
        const uint8_t* link = image + header.boneLinkOffset + BoneLinkRecordSize * b;
        const int32_t bone = LoadInt32(link);
        const int32_t parent = LoadInt32(link + 4);
        if (bone < 0 || static_cast<uint32_t>(bone) >= header.boneCount)
            return "a bone link names a bone that does not exist";
        if (linked[static_cast<size_t>(bone)])
            return "a bone link names a bone a second time";
        if (b == 0 && parent != -1)
            return "the first bone link is not the root";
        // The current bone is marked only after this test, so a bone naming itself as parent is
        // refused too, and no cycle can form.
        if (b != 0 && (parent < 0 || static_cast<uint32_t>(parent) >= header.boneCount ||
                       !linked[static_cast<size_t>(parent)]))
            return "a bone link's parent does not come before it";
        linked[static_cast<size_t>(bone)] = true;
    }
    return nullptr;
}

void ModelFile::ReadVertices(const Header& header, const uint8_t* image)
{
    vertexFormat |= header.positions ? VertexFormatBits::Position : 0;
    vertexFormat |= header.normals ? VertexFormatBits::Normal : 0;
    vertexFormat |= header.tangents ? VertexFormatBits::Tangent : 0;
    vertexFormat |= header.binormals ? VertexFormatBits::Binormal : 0;
    // Any count above 2 is treated as one set, here, in VertexRecordSize and in the reading below;
    // the three must change together.
    if (header.textureSets == 2)
        vertexFormat |= VertexFormatBits::TexCoord2;
    else if (header.textureSets >= 1)
        vertexFormat |= VertexFormatBits::TexCoord1;
    vertexFormat |= header.colours ? VertexFormatBits::Colour : 0;
    vertexFormat |= header.Skinned() ? (VertexFormatBits::BlendIndices | VertexFormatBits::BlendWeights) : 0;

    const size_t recordSize = header.VertexRecordSize();
    vertices.reserve(header.vertexCount);
    for (uint32_t v = 0; v < header.vertexCount; ++v)
    {
        // This pointer moves on only past fields that are present, so the order of the tests below
        // is the file layout. Absent fields keep the values that MeshVertex{} gave them.
        const uint8_t* field = image + header.vertexOffset + recordSize * v;
        MeshVertex vertex{};
        if (header.positions)
        {
            vertex.position = LoadVector3(field);
            field += 12;
        }
        if (header.normals)
        {
            vertex.normal = LoadVector3(field);
            field += 12;
        }
        if (header.tangents)
        {
            vertex.tangent = LoadVector3(field);
            field += 12;
        }
        if (header.binormals)
        {
            vertex.binormal = LoadVector3(field);
            field += 12;
        }
        if (header.textureSets >= 1)
        {
            vertex.texCoord0 = LoadVector2(field);
            field += 8;
        }
        if (header.textureSets == 2)
        {
            vertex.texCoord1 = LoadVector2(field);
            field += 8;
        }
        if (header.colours)
        {
            vertex.colour = Load32(field);
            field += 4;
        }
        if (header.Skinned())
        {
            std::memcpy(vertex.boneIndices, field, 4);
            for (int m = 0; m < 4; ++m)
                vertex.weights[m] = LoadFloat(field + 4 + 4 * m);
        }
        vertices.push_back(vertex);
    }
}

void ModelFile::ReadIndices(const Header& header, const uint8_t* image)
{
    const uint8_t* block = image + header.indexOffset;
    indices.reserve(header.indexCount);
    for (uint32_t i = 0; i < header.indexCount; ++i)
    {
        // Both widths end up as 32-bit values, so later code need not know how the file stored
        // them.
        indices.push_back(header.SixteenBitIndices() ? Load16(block + 2 * static_cast<size_t>(i))
                                                     : Load32(block + 4 * static_cast<size_t>(i)));
    }
}

void ModelFile::ReadBones(const Header& header, const uint8_t* image)
{
    bones.reserve(header.boneCount);
    linkBones.reserve(header.boneCount);
    linkParents.reserve(header.boneCount);
    for (uint32_t b = 0; b < header.boneCount; ++b)
    {
        const uint8_t* record = image + header.boneOffset + BoneRecordSize * b;
        Matrix4 offset;
        for (int row = 0; row < 4; ++row)
        {
            // The file holds 12 floats and the matrix 16, so source and target strides differ. Row
            // 3, column 1 is float 10, at byte 32 + 40 = 72 of the record, and goes to m[13].
            for (int column = 0; column < 3; ++column)
                offset.m[4 * row + column] = LoadFloat(record + NameFieldSize + 4 * (3 * row + column));
            // The column left out of the file is 0, 0, 0, 1, which makes the matrix affine with
            // its translation in the last row.
            offset.m[4 * row + 3] = row == 3 ? 1.0f : 0.0f;
        }
        AddBone(LoadName(record), offset);
    }
    // Links keep their own file order, which need not be the bone order. Validate has shown that
    // parents come first, so a single forward walk over the links can build on finished parents.
    for (uint32_t b = 0; b < header.boneCount; ++b)
    {
        const uint8_t* link = image + header.boneLinkOffset + BoneLinkRecordSize * b;
        AddBoneLink(LoadInt32(link), LoadInt32(link + 4));
    }
}

void ModelFile::ReadSubsets(const Header& header, const uint8_t* image)
{
    subsets.reserve(header.subsetCount);
    subsetMaterialNames.reserve(header.subsetCount);
    for (uint32_t s = 0; s < header.subsetCount; ++s)
    {
        const uint8_t* record = image + header.subsetOffset + SubsetRecordSize * s;
        RenderGeometry subset;
        subset.primitiveType = Load32(record + 32) != 0 ? PrimitiveType::TriangleStrip : PrimitiveType::TriangleList;
        // Validate has bounded each of these by the vertex or index count.
        subset.firstVertex = static_cast<int32_t>(Load32(record + 36));
        subset.vertexCount = static_cast<int32_t>(Load32(record + 40));
        subset.startIndex = static_cast<int32_t>(Load32(record + 44));
        subset.primitiveCount = static_cast<int32_t>(Load32(record + 48));
        // Adds to the mesh-wide total, whose bound Validate checked over all subsets together.
        primitiveCount += static_cast<uint32_t>(subset.primitiveCount);
        subsets.push_back(subset);
        // Added once per subset, even for an empty name, to keep both lists the same length.
        AddSubsetMaterialName(LoadName(record));
    }
}

} // namespace velmar
