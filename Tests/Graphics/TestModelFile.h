// TestModelFile: writes ".model" file images for the model tests, from a
// description of the fields, with the blocks in the usual order after the
// 128-byte header. The header's block offsets are at fixed places
// (OffsetField), so a test can corrupt a written image exactly.
#pragma once

#include "Graphics/Mesh.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmar::test
{

// Turns a plain description of a model into the bytes of a model file and puts them on disk. A
// test fills a TestModel, by hand or from QuadModel, WriteModelImage lays it out in memory, and
// WriteBinary stores the result. The vertex switches steer both the header and the fields written
// for each vertex. Counts come from the sizes of the vectors, while indices and subset ranges are
// passed on unchecked, so a test can also describe a model that contradicts itself.
struct TestModel
{
    struct Bone
    {
        std::string name;
        // Twelve floats written in this order; the default is three unit axes followed by a zero
        // triple, the identity without a translation.
        float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        int32_t linkBone = 0;
        // The default -1 goes into the file as 0xFFFFFFFF.
        int32_t linkParent = -1;
    };
    struct Subset
    {
        std::string material;
        uint32_t strip = 0;
        uint32_t minimumIndex = 0;
        uint32_t vertexCount = 0;
        uint32_t startIndex = 0;
        uint32_t primitiveCount = 0;
    };

    // Fills the first 16 header bytes: the nine characters here leave seven zeros, and a longer
    // string is cut so that it cannot run into the vertex count at 16.
    std::string magic = "MODEL1.01";
    bool positions = true;
    bool normals = false;
    bool tangents = false;
    bool binormals = false;
    // The header gets this number as it is. The vertices hold the first set from 1 upwards and the
    // second only when it is exactly 2.
    uint32_t textureSets = 0;
    bool colours = false;
    // Any value but 0 writes four bone indices and four weights per vertex; the number itself
    // shows only in the header.
    uint32_t influences = 0;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Bone> bones;
    std::vector<Subset> subsets;
};

// Header fields by byte offset.
enum ModelHeaderField : size_t
{
    VertexCountField = 16,
    IndexCountField = 20,
    BoneCountField = 24,
    SubsetCountField = 28,
    InfluencesField = 56,
    VertexOffsetField = 60,
    IndexOffsetField = 64,
    BoneOffsetField = 68,
    BoneLinkOffsetField = 72,
    SubsetOffsetField = 76,
};

// Writes the lowest byte first on any host, so 0x01020304 is stored as 04 03 02 01. It overwrites
// and never grows the vector: at + 4 must not exceed its size.
inline void Store32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The inverse of Store32. The casts come before the shifts because a byte is promoted to int,
// where a value of 128 or more shifted by 24 would reach the sign bit.
inline uint32_t Read32(const std::vector<uint8_t>& in, size_t at)
{
    return static_cast<uint32_t>(in[at]) | (static_cast<uint32_t>(in[at + 1]) << 8) |
           (static_cast<uint32_t>(in[at + 2]) << 16) | (static_cast<uint32_t>(in[at + 3]) << 24);
}

// Each block's offset is the image's size just before the block is appended, stored back into the
// header. For QuadModel the vertices start at 128 and take 4 x 12 bytes, the indices start at 176
// and take 6 x 2, both bone blocks are empty at 188, and the one subset of 32 + 20 bytes ends the
// image at 240.
inline std::vector<uint8_t> WriteModelImage(const TestModel& model)
{
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), model.magic.data(), std::min<size_t>(model.magic.size(), 16));
    const auto append32 = [&](uint32_t value) {
        out.resize(out.size() + 4);
        Store32(out, out.size() - 4, value);
    };
    const auto appendFloat = [&](float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        append32(bits);
    };
    const auto appendName = [&](const std::string& name) {
        const size_t at = out.size();
        // Names take 32 bytes padded with zeros; one of 32 characters or more fills the field and
        // has no terminating zero.
        out.resize(at + 32, 0);
        std::memcpy(out.data() + at, name.data(), std::min<size_t>(name.size(), 32));
    };

    Store32(out, VertexCountField, static_cast<uint32_t>(model.vertices.size()));
    Store32(out, IndexCountField, static_cast<uint32_t>(model.indices.size()));
    Store32(out, BoneCountField, static_cast<uint32_t>(model.bones.size()));
    Store32(out, SubsetCountField, static_cast<uint32_t>(model.subsets.size()));
    Store32(out, 32, model.positions ? 1 : 0);
    Store32(out, 36, model.normals ? 1 : 0);
    Store32(out, 40, model.tangents ? 1 : 0);
    Store32(out, 44, model.binormals ? 1 : 0);
    Store32(out, 48, model.textureSets);
    Store32(out, 52, model.colours ? 1 : 0);
    Store32(out, InfluencesField, model.influences);

    Store32(out, VertexOffsetField, static_cast<uint32_t>(out.size()));
    for (const MeshVertex& v : model.vertices)
    {
        const auto vector = [&](const Vector3& p) {
            appendFloat(p.x);
            appendFloat(p.y);
            appendFloat(p.z);
        };
        if (model.positions)
            vector(v.position);
        if (model.normals)
            vector(v.normal);
        if (model.tangents)
            vector(v.tangent);
        if (model.binormals)
            vector(v.binormal);
        if (model.textureSets >= 1)
        {
            appendFloat(v.texCoord0.x);
            appendFloat(v.texCoord0.y);
        }
        if (model.textureSets == 2)
        {
            appendFloat(v.texCoord1.x);
            appendFloat(v.texCoord1.y);
        }
        if (model.colours)
            append32(v.colour);
        if (model.influences != 0)
        {
            // Each bone index becomes one byte, so skinning adds 4 + 16 = 20 bytes to a vertex.
            out.insert(out.end(), v.boneIndices, v.boneIndices + 4);
            for (float w : v.weights)
                appendFloat(w);
        }
    }
    Store32(out, IndexOffsetField, static_cast<uint32_t>(out.size()));
    for (uint32_t index : model.indices)
    {
        // With 65536 vertices the highest index is 65535, the last that fits two bytes; one vertex
        // more makes every index four bytes wide.
        if (model.vertices.size() <= 65536)
        {
            out.push_back(static_cast<uint8_t>(index));
            out.push_back(static_cast<uint8_t>(index >> 8));
        }
        else
        {
            append32(index);
        }
    }
    Store32(out, BoneOffsetField, static_cast<uint32_t>(out.size()));
    for (const TestModel::Bone& bone : model.bones)
    {
        appendName(bone.name);
        for (float value : bone.matrix)
            appendFloat(value);
    }
    // The links form a block of their own after all names and matrices, hence the second pass over
    // the bones.
    Store32(out, BoneLinkOffsetField, static_cast<uint32_t>(out.size()));
    for (const TestModel::Bone& bone : model.bones)
    {
        append32(static_cast<uint32_t>(bone.linkBone));
        append32(static_cast<uint32_t>(bone.linkParent));
    }
    Store32(out, SubsetOffsetField, static_cast<uint32_t>(out.size()));
    for (const TestModel::Subset& subset : model.subsets)
    {
        appendName(subset.material);
        append32(subset.strip);
        append32(subset.minimumIndex);
        append32(subset.vertexCount);
        append32(subset.startIndex);
        append32(subset.primitiveCount);
    }
    return out;
}

inline void WriteBinary(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path file(path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps bytes of value 10 from being expanded to line ends on Windows. An existing
    // file is replaced.
    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline MeshVertex TestVertex(float x, float y, float z)
{
    MeshVertex vertex{};
    vertex.position = Vector3(x, y, z);
    return vertex;
}

// A unit quad in the z = 0 plane from (0, 0) to (1, 1): two clockwise
// triangles seen from -z, one subset drawing both, named by material.
inline TestModel QuadModel(const std::string& material = "Quad")
{
    TestModel model;
    model.vertices = {TestVertex(0, 0, 0), TestVertex(0, 1, 0), TestVertex(1, 1, 0), TestVertex(1, 0, 0)};
    model.indices = {0, 1, 2, 0, 2, 3};
    // The numbers follow Subset's order: no strip, lowest vertex 0, 4 vertices, first index 0, 2
    // triangles.
    model.subsets.push_back({material, 0, 0, 4, 0, 2});
    return model;
}

} // namespace velmar::test
