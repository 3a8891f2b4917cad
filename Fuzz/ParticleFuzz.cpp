// Fuzz target: particle files. The input is written as "Particles/fuzz.txt"
// and read the way a world reads its particle files, under the world's
// group, with a billboard "Flare" and a script function "OnSpark" to name.
// Every animation that loads is then run: one particle of each in a small
// particle system, through frames of 1/60 s, of no time and of a quarter
// second, so the timelines the file wrote start, chain, spawn and end. The
// group's release must give every animation back, and the billboard must be
// left with the one reference it was made with.
#include "World/ParticleAnimationContainer.h"

#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptSystem.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/ParticleAnimation.h"
#include "World/ParticleSystem.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using namespace velmar;

void OnSpark(ZelScriptProcessor& /*processor*/) {}

struct Containers
{
    Containers()
    {
        ZelScriptFunction* spark = ZelScriptFunctionContainer::GetInstance()->Create(String("OnSpark"), String());
        flare = billboards.Create(String("Flare"), String());
        if (spark == nullptr || flare == nullptr)
        {
            std::abort();
        }
        spark->SetHandler(&OnSpark, VariableType::Undefined);
    }

    ResourceManager resources;
    VariableContainer globals;
    ZelScriptSystem scripts;
    BillboardContainer billboards;
    ParticleAnimationContainer animations;
    Billboard* flare = nullptr;
};

void Run(Containers& containers)
{
    std::vector<ParticleAnimation*> loaded;
    for (const auto& entry : containers.animations.GetResources())
    {
        loaded.push_back(entry.second);
    }
    ParticleSystem particles(64);
    for (ParticleAnimation* animation : loaded)
    {
        particles.Spawn(containers.flare, animation, 0.0f, Vector3(), Vector3(0, 0, 1), 0.0f, 1.0f, 0.9f, 1.0f, 1.0f,
                        1.0f, 1.0f, 1.0f);
    }
    for (float dt : {1.0f / 60.0f, 0.0f, 0.25f, 1.0f / 60.0f, 0.25f})
    {
        particles.Update(dt);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    static Containers containers;

    files.Write("Particles/fuzz.txt", data, size);
    containers.animations.SetGroup(String("fuzz"));
    containers.animations.Load(String("fuzz"));
    containers.animations.SetGroup(String());
    Run(containers);
    containers.animations.ReleaseGroup(String("fuzz"));
    if (containers.animations.GetCount() != 0 || containers.flare->GetReferenceCount() != 1)
    {
        std::abort();
    }
    files.Clear();
    return 0;
}
