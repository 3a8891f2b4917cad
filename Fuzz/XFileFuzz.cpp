// Fuzz target: the ".x" import. The input is read by the X-file import as a
// model's file image would be (the importer in its own process, its answer
// taken back), then optimised as the reader does. The importer gets half a
// second: its slow paths on counts far beyond the data are the library's,
// and end here as failed loads. (Under the fuzzer, the importer's own
// failures in its process, such as allocations of gigabytes that counts in
// the file ask for, may leave oom- or crash- files among the artifacts;
// the run goes on, since this process saw a failed load and nothing else.)
// The result must keep the promises the reader builds on: every index below
// the vertex count, and an attribute table that covers every face once, in
// order, within the vertices its faces use.
#include "Graphics/XFileImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using velmar::XFileImport;
    velmar::XFileMeshData mesh;
    std::string error;
    if (!XFileImport::Load(data, size, mesh, error, 500))
    {
        return 0;
    }
    XFileImport::Optimise(mesh, XFileImport::OptimiseCompact | XFileImport::OptimiseAttributeSort |
                                    XFileImport::OptimiseVertexCache);
    if (mesh.indices.size() % 3 != 0 || mesh.attributes.size() != mesh.indices.size() / 3)
    {
        std::abort();
    }
    for (const uint32_t index : mesh.indices)
    {
        if (index >= mesh.vertices.size())
        {
            std::abort();
        }
    }
    size_t face = 0;
    for (const velmar::XFileAttributeRange& range : mesh.attributeTable)
    {
        if (range.faceStart != face || range.faceCount == 0)
        {
            std::abort();
        }
        for (size_t f = range.faceStart; f < static_cast<size_t>(range.faceStart) + range.faceCount; ++f)
        {
            for (size_t k = 0; k < 3; ++k)
            {
                const uint32_t index = mesh.indices[f * 3 + k];
                if (mesh.attributes[f] != range.attributeId || index < range.vertexStart ||
                    index - range.vertexStart >= range.vertexCount)
                {
                    std::abort();
                }
            }
        }
        face += range.faceCount;
    }
    if (face != mesh.attributes.size())
    {
        std::abort();
    }
    return 0;
}
