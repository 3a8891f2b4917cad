// WorldNativesFixture: the script system with the library's bindings
// (NativeScriptFixture) over the parts the resource, sound, vertex
// animation and definition natives act on: the graphics device on the
// recording device with its containers, the billboards, 3D entities and
// entity definitions, the video and vertex animation managers, and the
// sound system on OpenAL Soft's loopback device.
#pragma once

#include "NativeScriptFixture.h"

#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/RecordingDevice.h"
#include "Graphics/VertexAnimationManager.h"
#include "Graphics/VideoManager.h"
#include "Platform/PCSoundSystem.h"
#include "World/BillboardContainer.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmar::test
{

class WorldNativesFixture : public NativeScriptFixture
{
protected:
    static constexpr int MixRate = 22050;

    WorldNativesFixture()
        : graphics(std::make_unique<D3DGraphicsDevice>(nullptr, false, 640, 480, false,
                                                       std::make_unique<RecordingDevice>()))
    {
        started = graphics->Initialise() && sounds->InitialiseLoopback(MixRate);
    }

    ~WorldNativesFixture() override
    {
        // The script system's lists are dropped without releases: the
        // containers below delete what is left.
        videos.ReleaseAll();
        animations.ReleaseAll();
        sounds.reset();
        entities.reset();
        billboards.reset();
        graphics.reset();
    }

    void SetUp() override { ASSERT_TRUE(started); }

    int32_t IntResult(const char* native, std::initializer_list<Variable*> arguments)
    {
        return Result(native, arguments).GetNumber();
    }

    template <class T>
    T* Object(int32_t handle, ResourceType type)
    {
        return registry.Get<T>(handle, type);
    }

    std::unique_ptr<D3DGraphicsDevice> graphics;
    std::unique_ptr<BillboardContainer> billboards = std::make_unique<BillboardContainer>();
    std::unique_ptr<EntityContainer> entities = std::make_unique<EntityContainer>();
    EntityDefinitionContainer definitions;
    VideoManager videos;
    VertexAnimationManager animations;
    std::unique_ptr<PCSoundSystem> sounds = std::make_unique<PCSoundSystem>(64);
    bool started = false;
};

} // namespace velmar::test
