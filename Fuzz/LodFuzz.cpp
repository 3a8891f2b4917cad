// Fuzz target: ".lod" level-of-detail files. The input is written as
// "Models/fuzz.lod" beside a small model "fuzz.model" and two models that
// levels may name ("near", "far"), and the model is loaded through the model
// container on a recording device, as a world loads it; a model that loads
// is asked for its level at a range of distances and released, and every
// level it took must go with it.
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/RecordingDevice.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"

#include "Foundation/ResourceManager.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace velmar;

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One triangle with positions only, one subset named "Fuzz".
std::vector<uint8_t> TriangleModel()
{
    std::vector<uint8_t> out(128 + 36 + 6 + 52, 0);
    std::memcpy(out.data(), "MODEL1.01", 10);
    Put32(out, 16, 3);
    Put32(out, 20, 3);
    Put32(out, 28, 1);
    Put32(out, 32, 1);
    Put32(out, 60, 128);
    Put32(out, 64, 164);
    Put32(out, 68, 170);
    Put32(out, 72, 170);
    Put32(out, 76, 170);
    const float positions[9] = {0, 0, 0, 0, 1, 0, 1, 0, 0};
    std::memcpy(out.data() + 128, positions, sizeof(positions));
    const uint16_t indices[3] = {0, 1, 2};
    std::memcpy(out.data() + 164, indices, sizeof(indices));
    std::memcpy(out.data() + 170, "Fuzz", 4);
    Put32(out, 170 + 48, 1);
    return out;
}

struct Graphics
{
    Graphics()
    {
        auto device = std::make_unique<RecordingDevice>();
        recorder = device.get();
        graphics = std::make_unique<D3DGraphicsDevice>(nullptr, false, 64, 64, false, std::move(device));
        if (!graphics->Initialise())
        {
            std::abort();
        }
    }

    ResourceManager registry;
    RecordingDevice* recorder = nullptr;
    std::unique_ptr<D3DGraphicsDevice> graphics;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    static Graphics graphics;
    static const std::vector<uint8_t> triangle = TriangleModel();
    for (const char* name : {"Models/fuzz.model", "Models/near.model", "Models/far.model"})
    {
        files.Write(name, triangle.data(), triangle.size());
    }
    files.Write("Models/fuzz.lod", data, size);

    ModelContainer* models = ModelContainer::GetInstance();
    if (Model* model = models->GetModel(String("fuzz"), 0))
    {
        for (float distance : {0.0f, 1.0f, 100.0f, 1e4f, 1e30f})
        {
            Model* chosen = model->SelectLOD(distance);
            if (chosen != nullptr && chosen->GetVertexCount() != 3)
            {
                std::abort();
            }
        }
        models->Release(model);
    }
    if (models->GetCount() != 0)
    {
        std::abort();
    }
    graphics.recorder->ClearCalls();
    files.Clear();
    return 0;
}
