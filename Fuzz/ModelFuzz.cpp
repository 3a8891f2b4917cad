// Fuzz target: ".model" files. The input is written as "Models/fuzz.model"
// and loaded through the model container on a recording device, as a world
// loads an entity's model; a model that loads is then drawn in every pass and
// picked with rays and cones through its bounds, which walk every subset and
// index the file supplied, and released again.
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/RecordingDevice.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/PickCone.h"
#include "Graphics/RenderTargetManager.h"

#include "Foundation/ResourceManager.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

using namespace velmar;

class CountingOutput : public IOutput<float>
{
public:
    void Output(const float* value) override { sum += *value; }
    float sum = 0.0f;
};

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

void Exercise(Model& model)
{
    RenderTargetManager* targets = RenderTargetManager::GetInstance();
    for (int pass = 0; pass < Model::PassCount; ++pass)
    {
        targets->SetPassMode(pass);
        model.Render();
    }
    targets->SetPassMode(0);

    const AABB& bounds = model.GetBounds();
    CountingOutput output;
    const Vector3 directions[3] = {Vector3(0, 0, 1), Vector3(0, -1, 0), Vector3(0.6f, 0, -0.8f)};
    for (const Vector3& direction : directions)
    {
        for (float halfAngle : {0.0f, 0.3f})
        {
            RayQuery query;
            query.origin = bounds.centre - direction * (bounds.radius + 1.0f);
            query.direction = direction;
            query.halfAngle = halfAngle;
            PickCone cone;
            cone.Set(query);
            model.Pick(cone, output);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    static Graphics graphics;
    files.Write("Models/fuzz.model", data, size);
    ModelContainer* models = ModelContainer::GetInstance();
    if (Model* model = models->GetModel(String("fuzz"), 0))
    {
        Exercise(*model);
        models->Release(model);
    }
    // One load, one release: nothing stays held.
    if (models->GetCount() != 0)
    {
        std::abort();
    }
    graphics.recorder->ClearCalls();
    files.Clear();
    return 0;
}
