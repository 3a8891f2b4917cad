// GeomFile: the ".geom" collision geometry format, read and written here.
//
// Little-endian throughout; float32 is IEEE single precision.
//
//   offset size  field
//   0      16    version: "GEOM1.01", a zero byte, seven zero bytes
//   16     4     shape type, int32: 0 mesh, 1 cylinder
//   20     4     vertex count, int32 (0 for a cylinder)
//   24     4     triangle count, int32 (0 for a cylinder)
//   28     4     node count, int32 (0 for a cylinder)
//
// Cylinder body at 32 (28 bytes): start (base centre), end (top centre), three
// float32 each, then the radius, float32.
//
// Mesh body at 32, three tables back to back:
//   vertices   x, y, z float32                                  12 bytes each
//   triangles  three vertex indices (uint16 while the vertex count is at most
//              65536, else int32), then the next triangle of the same node's
//              list, int32, -1 for none                   10 or 16 bytes each
//   nodes      eight child node numbers in octant order (-1 empty), the
//              first and last triangle of the node's list (-1 none), its
//              triangle count (int32 each), its minimum and maximum corners
//              (three float32 each)                             68 bytes each
// Node 0 is the root; nodes are numbered in pre-order, so a child's number is
// above its parent's.
//
// The readers here only decode fields; the loader (CollisionGeometryContainer)
// and TriangleOctree::Build check every size, count and index against the
// file's length with 64-bit arithmetic before they read. The encoders build a
// whole file image; WriteCollisionCylinder and WriteCollisionMesh save it
// through the file manager (false when that fails).
#pragma once

#include "Foundation/Vector3.h"

#include <cstdint>
#include <vector>

namespace velmar
{

class Cylinder;
class TriangleOctree;

class GeomFile
{
public:
    static constexpr char Version[] = "GEOM1.01";
    static constexpr uint32_t VersionLength = 8;
    static constexpr uint32_t VersionFieldSize = 16;
    static constexpr uint32_t HeaderSize = 32;
    static constexpr uint32_t CylinderBodySize = 28;
    static constexpr uint32_t VertexRecordSize = 12;
    static constexpr uint32_t ShortTriangleRecordSize = 10;
    static constexpr uint32_t LongTriangleRecordSize = 16;
    static constexpr uint32_t NodeRecordSize = 68;
    // The largest vertex count whose triangles store 16-bit indices.
    static constexpr int32_t ShortIndexVertexLimit = 65536;

    enum ShapeType : int32_t
    {
        ShapeMesh = 0,
        ShapeCylinder = 1,
    };

    struct Header
    {
        int32_t shapeType = 0;
        int32_t vertexCount = 0;
        int32_t triangleCount = 0;
        int32_t nodeCount = 0;
    };

    // The bytes up to the first zero byte within the 16-byte version field
    // are exactly "GEOM1.01"; never reads past size or the field.
    static bool HasVersion(const uint8_t* data, uint64_t size);
    // The header fields; data holds at least HeaderSize bytes.
    static Header ReadHeader(const uint8_t* data);

    static bool UsesShortIndices(int32_t vertexCount) { return vertexCount <= ShortIndexVertexLimit; }
    static uint32_t TriangleRecordSize(int32_t vertexCount)
    {
        return UsesShortIndices(vertexCount) ? ShortTriangleRecordSize : LongTriangleRecordSize;
    }

    static uint16_t ReadUint16(const uint8_t* at);
    static int32_t ReadInt32(const uint8_t* at);
    static float ReadFloat(const uint8_t* at);
    static Vector3 ReadVector3(const uint8_t* at);

    static void AppendUint16(std::vector<uint8_t>& out, uint16_t value);
    static void AppendInt32(std::vector<uint8_t>& out, int32_t value);
    static void AppendFloat(std::vector<uint8_t>& out, float value);
    static void AppendVector3(std::vector<uint8_t>& out, const Vector3& value);
    static void AppendHeader(std::vector<uint8_t>& out, int32_t shapeType, int32_t vertexCount,
                             int32_t triangleCount, int32_t nodeCount);

    // The whole file of a cylinder: header with zero counts, start, end, radius.
    static std::vector<uint8_t> EncodeCylinder(const Cylinder& cylinder);
    // The whole file of a mesh: header with the tree's counts, then its tables.
    static std::vector<uint8_t> EncodeMesh(const TriangleOctree& tree);
};

// Write the file at path through the file manager, replacing an existing one.
bool WriteCollisionCylinder(const char* path, const Cylinder& cylinder);
bool WriteCollisionMesh(const char* path, const TriangleOctree& tree);

} // namespace velmar
