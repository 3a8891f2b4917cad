// CollisionGeometryContainer: finding, loading and checking ".geom" files.
#include "World/CollisionGeometryContainer.h"

#include "World/CollisionCylinder.h"
#include "World/CollisionMesh.h"
#include "World/GeomFile.h"

#include "Foundation/FileManager.h"
#include "Foundation/LogFile.h"

#include <cmath>
#include <memory>

namespace velmar
{

namespace
{

CollisionGeometry* CreateGeometry()
{
    return new CollisionGeometry();
}

CollisionGeometry* CreateCylinder()
{
    return new CollisionCylinder();
}

CollisionGeometry* CreateMesh()
{
    return new CollisionMesh();
}

// A name stays inside "Models/": no empty name, no ".." component, nothing
// rooted, no drive or stream colon.
bool IsSafeName(const String& name)
{
    const char* text = name.GetText();
    if (name.IsEmpty() || text[0] == '/' || text[0] == '\\')
        return false;
    const char* component = text;
    for (const char* p = text;; ++p)
    {
        if (*p == ':')
            return false;
        // The terminating zero counts as a separator, so the last component is checked as well. In
        // "a/../b" the component between the slashes is two characters, both dots, and the name is
        // refused; "..a" is three characters long and passes.
        if (*p == '/' || *p == '\\' || *p == 0)
        {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (*p == 0)
                return true;
            component = p + 1;
        }
    }
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct BufferDeleter
{
    void operator()(uint8_t* buffer) const { delete[] buffer; }
};

} // namespace

CollisionGeometryContainer::CollisionGeometryContainer()
{
    // Load does not go through these creators: it picks the shape from the file's header and
    // constructs it directly.
    RegisterCreator("CollisionGeometry", &CreateGeometry);
    RegisterCreator("CollisionCylinder", &CreateCylinder);
    RegisterCreator("CollisionMesh", &CreateMesh);
}

CollisionGeometryContainer::~CollisionGeometryContainer() = default;

CollisionGeometry* CollisionGeometryContainer::Acquire(const String& name)
{
    const String key = name.StripExtension();
    if (Exists(key))
        return MapContainer<CollisionGeometry>::Acquire(key);
    // Passes the full name, not the key, because Load strips the extension itself; a key such as
    // "a.b" could otherwise be stripped a second time.
    return Load(name);
}

CollisionGeometry* CollisionGeometryContainer::Load(const String& name)
{
    const String key = name.StripExtension();
    // Checked before the key is joined into the path below, so a refused name never reaches the
    // file manager.
    if (!IsSafeName(key))
    {
        LogLine("Error: CollisionGeometryContainer::Load(), %s is not a valid geometry name\r\n", name.GetText());
        return nullptr;
    }
    if (Exists(key))
    {
        LogLine("Error: CollisionGeometryContainer::Load(), %s is loaded already\r\n", key.GetText());
        return nullptr;
    }
    FileManager* files = FileManager::GetInstance();
    const String path = "Models/" + key + ".geom";
    if (files == nullptr)
    {
        LogLine("Error: CollisionGeometryContainer::Load(), no file manager to read %s\r\n", path.GetText());
        return nullptr;
    }

    uint8_t* raw = nullptr;
    const uint64_t size = files->Load(path.GetText(), true, &raw);
    // Takes ownership at once, so every return below frees the buffer. It is gone when Load
    // returns, so a geometry must copy what it needs and keep no pointer into it.
    std::unique_ptr<uint8_t[], BufferDeleter> image(raw);
    if (size == 0 || raw == nullptr)
        return nullptr; // the file manager has said why

    if (!GeomFile::HasVersion(raw, size))
    {
        LogLine("Error: CollisionGeometryContainer::Load(), %s is not a valid file version\r\n", key.GetText());
        return nullptr;
    }
    // ReadHeader is given no size, so this test has to come before it. LoadMesh also relies on it
    // when it subtracts the header size.
    if (size < GeomFile::HeaderSize)
    {
        LogLine("Error: CollisionGeometryContainer::Load(), %s is shorter than its header\r\n", key.GetText());
        return nullptr;
    }
    const GeomFile::Header header = GeomFile::ReadHeader(raw);
    switch (header.shapeType)
    {
    case GeomFile::ShapeCylinder:
        return LoadCylinder(key, path, raw, size);
    case GeomFile::ShapeMesh:
        return LoadMesh(key, path, raw, size);
    default:
        LogLine("Error: CollisionGeometryContainer::Load(), %s has the unknown shape type %d\r\n", key.GetText(),
                static_cast<int>(header.shapeType));
        return nullptr;
    }
}

CollisionGeometry* CollisionGeometryContainer::LoadCylinder(const String& name, const String& path,
                                                            const uint8_t* data, uint64_t size)
{
    if (size < uint64_t{GeomFile::HeaderSize} + GeomFile::CylinderBodySize)
    {
        LogLine("Error: CollisionGeometryContainer::Load(), %s is shorter than its cylinder\r\n", name.GetText());
        return nullptr;
    }
    // The body holds two points of three 4-byte floats and then the radius, hence the offsets 0,
    // 12 and 24.
    const uint8_t* body = data + GeomFile::HeaderSize;
    const Vector3 start = GeomFile::ReadVector3(body);
    const Vector3 end = GeomFile::ReadVector3(body + 12);
    const float radius = GeomFile::ReadFloat(body + 24);
    // The finite test on the radius is needed beside the sign test, because a NaN is not less than
    // zero and would pass. A radius of 0 is accepted, and the ends may come in either order since
    // SetUp sorts their heights.
    if (!IsFinite(start) || !IsFinite(end) || !std::isfinite(radius) || radius < 0.0f)
    {
        LogLine("Error: CollisionGeometryContainer::Load(), %s has a cylinder that is not finite or has a negative "
                "radius\r\n",
                name.GetText());
        return nullptr;
    }
    auto cylinder = std::make_unique<CollisionCylinder>();
    cylinder->SetUp(start, end, radius);
    cylinder->SetFilePath(path);
    // The unique_ptr gives up ownership only here, once the geometry is fully set up; from then on
    // the container holds it.
    return Adopt(name, cylinder.release());
}

CollisionGeometry* CollisionGeometryContainer::LoadMesh(const String& name, const String& path, const uint8_t* data,
                                                        uint64_t size)
{
    const GeomFile::Header header = GeomFile::ReadHeader(data);
    auto mesh = std::make_unique<CollisionMesh>();
    String error;
    // The subtraction is unsigned and cannot wrap, because Load has already refused a file shorter
    // than its header. Build gets the remaining byte count along with the header's counts, so that
    // it can check one against the other. On failure it fills the error text, the unique_ptr
    // deletes the half-built mesh and nothing has been added to the container.
    if (!mesh->Build(data + GeomFile::HeaderSize, size - GeomFile::HeaderSize, header.vertexCount,
                     header.triangleCount, header.nodeCount, error))
    {
        LogLine("Error: CollisionGeometryContainer::Load(), %s is not a valid collision mesh: %s\r\n", name.GetText(),
                error.GetText());
        return nullptr;
    }
    mesh->SetFilePath(path);
    return Adopt(name, mesh.release());
}

// Static and typed on Resource so that it can serve as a plain release callback. The cast is not
// checked at run time: the caller must pass a resource that really is a CollisionGeometry. Once
// the container has been destroyed the call does nothing, so a late release is harmless to make.
void CollisionGeometryContainer::ReleaseResource(Resource* resource)
{
    if (CollisionGeometryContainer* container = GetInstance(); container != nullptr && resource != nullptr)
    {
        container->Release(static_cast<CollisionGeometry*>(resource));
    }
}

} // namespace velmar
