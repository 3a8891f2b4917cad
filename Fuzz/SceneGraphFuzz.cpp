// Fuzz target: scene-graph files. The input is written as
// "SceneGraphs/fuzz.txt" and read the way a world reads its scene graphs,
// into an entity under the world's group, with billboard blocks on, on a
// graphics device over the recording device. Whatever the text built or
// failed to build, the world's full release must give every entity and
// billboard of its group back: the container counts return to what they
// were before the input.
#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/RecordingDevice.h"
#include "Script/ZelScriptSystem.h"
#include "World/BillboardContainer.h"
#include "World/CollisionGeometryContainer.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/World.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

using namespace velmar;

struct Containers
{
    Containers()
    {
        device = std::make_unique<D3DGraphicsDevice>(nullptr, false, 64, 64, false,
                                                     std::make_unique<RecordingDevice>());
        if (!device->Initialise())
        {
            std::abort();
        }
    }

    ResourceManager resources;
    VariableContainer globals;
    std::unique_ptr<D3DGraphicsDevice> device;
    EntityContainer entities;
    EntityDefinitionContainer definitions;
    CollisionGeometryContainer geometries;
    ZelScriptSystem scripts;
    BillboardContainer billboards;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    static Containers containers;
    const size_t entitiesBefore = containers.entities.GetCount();
    const size_t billboardsBefore = containers.billboards.GetCount();

    files.Write("SceneGraphs/fuzz.txt", data, size);
    {
        World world(String("fuzz"));
        world.SetResourceGroup(String("fuzz"));
        Entity* parent = containers.entities.Create(String("fuzz parent"), String("Entity"));
        if (parent == nullptr)
        {
            std::abort();
        }
        world.LoadSceneGraph(parent, String("fuzz"), String(), true);
        world.Release();
    }
    if (containers.entities.GetCount() != entitiesBefore || containers.billboards.GetCount() != billboardsBefore)
    {
        std::abort();
    }
    files.Clear();
    return 0;
}
