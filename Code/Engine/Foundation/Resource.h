// Resource: the base of every object a MapContainer holds.
//
// A resource is born with one reference, which belongs to whoever created it
// through its container; every holder gives its reference back through the
// container's Release, and the container deletes the resource when the count
// reaches zero. Never delete a resource directly: the container owns it and
// must unregister its handle and drop its name first.
//
// The name is the key under which the container holds it and must stay equal
// to that key. The group points at the group-name text kept by the container
// that created it (the world that was loading, or null), so it is valid for as
// long as the resource is. The memory size is 0 unless the resource records
// its size in bytes (the GPU buffers and textures do).
#pragma once

#include "Foundation/ResourceManagerType.h"
#include "Foundation/String.h"

#include <cstdint>

namespace velmar
{

class Resource : public ResourceManagerType
{
public:
    explicit Resource(ResourceType type);
    ~Resource() override;

    const String& GetName() const { return name; }
    void SetName(const String& newName) { name = newName; }

    // Empty unless set; the string banks keep the path they were read from.
    const String& GetFilePath() const { return filePath; }
    void SetFilePath(const String& path) { filePath = path; }

    int32_t GetReferenceCount() const { return referenceCount; }
    void SetReferenceCount(int32_t count) { referenceCount = count; }

    const String* GetGroup() const { return group; }
    void SetGroup(const String* newGroup) { group = newGroup; }

    uint32_t GetMemorySize() const { return memorySize; }
    void SetMemorySize(uint32_t size) { memorySize = size; }

    // How many of the references are held by scripts, which created the
    // resource through a native and give those back by handle. A script
    // release beyond them would free what the engine or content still
    // holds, so the natives refuse it.
    int32_t GetScriptReferenceCount() const { return scriptReferences; }
    void SetScriptReferenceCount(int32_t count) { scriptReferences = count; }

private:
    String name;
    String filePath;
    int32_t referenceCount = 1;
    const String* group = nullptr;
    uint32_t memorySize = 0;
    int32_t scriptReferences = 0;
};

} // namespace velmar
