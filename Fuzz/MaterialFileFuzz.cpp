// Fuzz target: the material-file reader, text through the definition-file
// parser into the material container. The input is written as "fuzz.mtrl"
// and loaded the way the model loader loads a model's materials, on a
// graphics device over the recording device; every definition read is then
// asked for as the model loader asks, and the animated ones are stepped.
// Once the reader and every lookup are given back, the container must hold
// exactly what it held before: a reference kept or a frame that holds its
// own material would leave materials behind.
#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/RecordingDevice.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/MaterialFile.h"
#include "Graphics/MaterialResource.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using namespace velmar;

struct Graphics
{
    Graphics()
    {
        device = std::make_unique<D3DGraphicsDevice>(nullptr, false, 64, 64, false,
                                                     std::make_unique<RecordingDevice>());
        if (!device->Initialise())
        {
            std::abort();
        }
    }

    ResourceManager resources;
    std::unique_ptr<D3DGraphicsDevice> device;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    static Graphics graphics;
    MaterialContainer* materials = MaterialContainer::GetInstance();
    const size_t before = materials->GetCount();

    files.Write("fuzz.mtrl", data, size);
    {
        MaterialFile reader;
        reader.Load(String("fuzz"));
        std::vector<MaterialResource*> taken;
        for (const MaterialFileEntry& entry : reader.GetEntries())
        {
            taken.push_back(reader.GetOrCreateMaterial(entry.name));
        }
        taken.push_back(reader.GetOrCreateMaterial(String("no such material in any input")));
        for (int step = 0; step < 4; ++step)
        {
            materials->Update(0.25f);
        }
        for (MaterialResource* material : taken)
        {
            if (material == nullptr)
            {
                std::abort();
            }
            volatile int sink = material->GetTextureCount() + material->GetFillMode();
            (void)sink;
            materials->Release(material);
        }
    }
    if (materials->GetCount() != before)
    {
        std::abort();
    }
    files.Clear();
    return 0;
}
