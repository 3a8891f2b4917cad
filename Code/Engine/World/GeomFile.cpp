// GeomFile: field decoding and encoding, and the two writers.
#include "World/GeomFile.h"

#include "World/Cylinder.h"
#include "World/TriangleOctree.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"

#include <bit>
#include <cstring>

namespace velmar
{

namespace
{

// Turns numbers, vectors and headers into little-endian bytes and back, and builds whole cylinder
// and mesh images from them. The field readers and appenders end in ReadField or AppendField,
// which both pass through this byte swap; on a little-endian machine it simply returns its
// argument. The encoders assemble an image in memory first, and SaveImage then hands it to the
// file manager in one call.
template <class T>
T FromLittleEndian(T value)
{
    if constexpr (std::endian::native == std::endian::big)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // Half the width is enough, since each step exchanges a pair: four bytes take two steps, 0
        // with 3 and 1 with 2.
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
        {
            const uint8_t swap = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = swap;
        }
        std::memcpy(&value, bytes, sizeof(T));
    }
    return value;
}

template <class T>
T ReadField(const uint8_t* at)
{
    T value;
    // Copied rather than read through a cast pointer, because fields may be unaligned: a 10-byte
    // triangle record has its int32 at offset 6.
    std::memcpy(&value, at, sizeof(T));
    return FromLittleEndian(value);
}

template <class T>
void AppendField(std::vector<uint8_t>& out, T value)
{
    value = FromLittleEndian(value); // the swap is its own inverse
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

bool SaveImage(const char* path, const std::vector<uint8_t>& image)
{
    FileManager* files = FileManager::GetInstance();
    // A missing file manager and a short write both count as failure: the returned byte count must
    // equal the image's size.
    if (files == nullptr || files->Save(path, image.data(), static_cast<uint32_t>(image.size())) != image.size())
    {
        LogLine("Error: GeomFile::Save(), couldn't write the file %s\r\n", path);
        return false;
    }
    return true;
}

} // namespace

bool GeomFile::HasVersion(const uint8_t* data, uint64_t size)
{
    // The version and its terminating zero lie within the field; a file that
    // ends first, or has no zero there, has no version.
    if (size < VersionLength + 1)
        return false;
    // Touches bytes 0 to 8 only, which the size test has covered.
    return std::memcmp(data, Version, VersionLength) == 0 && data[VersionLength] == 0;
}

GeomFile::Header GeomFile::ReadHeader(const uint8_t* data)
{
    Header header;
    header.shapeType = ReadInt32(data + 16);
    header.vertexCount = ReadInt32(data + 20);
    header.triangleCount = ReadInt32(data + 24);
    header.nodeCount = ReadInt32(data + 28);
    return header;
}

uint16_t GeomFile::ReadUint16(const uint8_t* at)
{
    return ReadField<uint16_t>(at);
}

int32_t GeomFile::ReadInt32(const uint8_t* at)
{
    return ReadField<int32_t>(at);
}

float GeomFile::ReadFloat(const uint8_t* at)
{
    // The swap works on the integer form, so reversed bytes are never held as a float, where a NaN
    // pattern could be altered by a copy.
    return std::bit_cast<float>(ReadField<uint32_t>(at));
}

Vector3 GeomFile::ReadVector3(const uint8_t* at)
{
    return Vector3(ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8));
}

void GeomFile::AppendUint16(std::vector<uint8_t>& out, uint16_t value)
{
    AppendField(out, value);
}

void GeomFile::AppendInt32(std::vector<uint8_t>& out, int32_t value)
{
    AppendField(out, value);
}

void GeomFile::AppendFloat(std::vector<uint8_t>& out, float value)
{
    AppendField(out, std::bit_cast<uint32_t>(value));
}

void GeomFile::AppendVector3(std::vector<uint8_t>& out, const Vector3& value)
{
    AppendFloat(out, value.x);
    AppendFloat(out, value.y);
    AppendFloat(out, value.z);
}

void GeomFile::AppendHeader(std::vector<uint8_t>& out, int32_t shapeType, int32_t vertexCount,
                            int32_t triangleCount, int32_t nodeCount)
{
    const size_t at = out.size();
    // The zero fill supplies both the version's terminator and its padding; at lets the header
    // follow bytes already in out.
    out.resize(at + VersionFieldSize, 0);
    std::memcpy(out.data() + at, Version, VersionLength);
    AppendInt32(out, shapeType);
    AppendInt32(out, vertexCount);
    AppendInt32(out, triangleCount);
    AppendInt32(out, nodeCount);
}

std::vector<uint8_t> GeomFile::EncodeCylinder(const Cylinder& cylinder)
{
    std::vector<uint8_t> image;
    // 32 + 28 = 60 bytes is the exact final size, so the appends below need no reallocation.
    image.reserve(HeaderSize + CylinderBodySize);
    AppendHeader(image, ShapeCylinder, 0, 0, 0);
    AppendVector3(image, cylinder.axis.start);
    AppendVector3(image, cylinder.axis.end);
    AppendFloat(image, cylinder.radius);
    return image;
}

std::vector<uint8_t> GeomFile::EncodeMesh(const TriangleOctree& tree)
{
    std::vector<uint8_t> image;
    std::vector<uint8_t> nodes;
    // Nodes are encoded into their own buffer because the header comes first and needs their
    // count, taken from the buffer's length: 204 bytes mean 3 nodes.
    tree.WriteNodes(nodes);
    AppendHeader(image, ShapeMesh, static_cast<int32_t>(tree.GetVertices().size()),
                 static_cast<int32_t>(tree.GetTriangles().size()),
                 static_cast<int32_t>(nodes.size() / NodeRecordSize));
    tree.WriteTriangles(image);
    image.insert(image.end(), nodes.begin(), nodes.end());
    return image;
}

bool WriteCollisionCylinder(const char* path, const Cylinder& cylinder)
{
    return SaveImage(path, GeomFile::EncodeCylinder(cylinder));
}

bool WriteCollisionMesh(const char* path, const TriangleOctree& tree)
{
    return SaveImage(path, GeomFile::EncodeMesh(tree));
}

} // namespace velmar
