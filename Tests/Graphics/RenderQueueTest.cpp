// Tests of the render queue: the three passes in order (ambient over the
// main list, one additive lighting pass per light, the debug pass), the
// depth and blend states a real model draws with in each, the light and
// ambient colour the render-state manager reads while they run, the main
// light rule, the lists' references, and the frame's end letting the last
// light go.
#include "Graphics/RenderQueue.h"

#include "Graphics/Device/DeviceStates.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/RenderList.h"
#include "Graphics/RenderQueueEntry.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTargetManager.h"
#include "GraphicsTestFixture.h"
#include "TestMaterial.h"
#include "TestModelFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

// What one draw saw: who, which call, the pass, the light and ambient colour
// the render-state manager reads, and the device states its draw left.
struct Draw
{
    std::string name;
    bool debug = false;
    int pass = -1;
    SceneLight* light = nullptr;
    Colour ambient;
    uint32_t zFunc = 0;
    uint32_t zWrite = 0;
    uint32_t alphaBlend = 0;
    uint32_t srcBlend = 0;
    uint32_t destBlend = 0;
    uint32_t textureFactor = 0;
    uint32_t deviceAmbient = 0;
};

class RenderQueueTest;

class TestEntry : public RenderQueueEntry
{
public:
    TestEntry(RenderQueueTest& owner, std::string entryName, bool lit = true)
        : test(owner), name(std::move(entryName)), mainLit(lit)
    {
    }

    void AddQueueReference() override { ++references; }
    void ReleaseQueueReference() override { --references; }
    void Render() override;
    void RenderDebug() override;
    bool IsMainLit() const override { return mainLit; }

    RenderQueueTest& test;
    std::string name;
    bool mainLit;
    int references = 1;
    Model* model = nullptr;
};

class RenderQueueTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        queue = RenderQueue::GetInstance();
        frame = RenderTargetManager::GetInstance();
        states = RenderStateManager::GetInstance();
        ASSERT_NE(queue, nullptr);
        ASSERT_NE(frame, nullptr);
    }

    // Each test empties the queue before its entries and lights go out of
    // scope.
    void TearDown() override
    {
        if (quad != nullptr)
        {
            ModelContainer::GetInstance()->Release(quad);
        }
    }

    // A unit quad with one plain white material that the lighting switches
    // leave as authored.
    Model* LoadQuad()
    {
        test::WriteBinary("Models/quad.model", test::WriteModelImage(test::QuadModel()));
        test::WriteTextFile("Models/quad.mtrl", "Material \"Quad\"\n{\n    Diffuse 1 1 1 1\n}\n");
        quad = ModelContainer::GetInstance()->GetModel(String("quad.model"), 0);
        return quad;
    }

    // As the device holds it after the draw.
    uint32_t DeviceState(RenderState state)
    {
        uint32_t value = 0xFFFFFFFF;
        Device().GetRenderState(state, value);
        return value;
    }

    void Record(const TestEntry& entry, bool debug)
    {
        Draw draw;
        draw.name = entry.name;
        draw.debug = debug;
        draw.pass = frame->GetPassMode();
        draw.light = states->GetCurrentLight();
        draw.ambient = states->GetAmbientColour();
        if (entry.model != nullptr && !debug)
        {
            states->SetWorldMatrix(Matrix4());
            entry.model->Render();
        }
        draw.zFunc = DeviceState(RenderState::ZFunc);
        draw.zWrite = DeviceState(RenderState::ZWriteEnable);
        draw.alphaBlend = DeviceState(RenderState::AlphaBlendEnable);
        draw.srcBlend = DeviceState(RenderState::SrcBlend);
        draw.destBlend = DeviceState(RenderState::DestBlend);
        draw.textureFactor = DeviceState(RenderState::TextureFactor);
        draw.deviceAmbient = DeviceState(RenderState::Ambient);
        draws.push_back(draw);
    }

    // One whole frame on the back buffer.
    void DrawFrame()
    {
        ASSERT_TRUE(frame->BeginRender(nullptr));
        queue->Render();
        frame->EndRender();
    }

    friend class TestEntry;

    RenderQueue* queue = nullptr;
    RenderTargetManager* frame = nullptr;
    RenderStateManager* states = nullptr;
    Model* quad = nullptr;
    std::vector<Draw> draws;
};

void TestEntry::Render()
{
    test.Record(*this, false);
}

void TestEntry::RenderDebug()
{
    test.Record(*this, true);
}

bool SameColour(const Colour& a, const Colour& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

constexpr uint32_t CompareEqual = CompareValue::Equal;
constexpr uint32_t CompareLessEqual = CompareValue::LessEqual;
constexpr uint32_t BlendOne = BlendValue::One;

TEST_F(RenderQueueTest, AmbientThenOneAdditivePassPerLightThenDebug)
{
    ASSERT_NE(LoadQuad(), nullptr);
    TestEntry rock(*this, "rock");
    TestEntry tree(*this, "tree");
    rock.model = quad;
    tree.model = quad;
    test::TestLight sun;
    test::TestLight lamp;
    lamp.type = 1;

    queue->Add(&rock);
    queue->Add(&tree);
    // The lamp receives its first entity before the sun: its pass comes first.
    queue->AddToLight(&lamp, &tree);
    queue->AddToLight(&sun, &rock);
    queue->AddToLight(&lamp, &rock);
    queue->AddDebug(&tree);
    queue->ambientColour = Colour(0.5f, 0.25f, 1.0f, 0.0f);
    DrawFrame();

    struct Expected
    {
        const char* name;
        bool debug;
        int pass;
        SceneLight* light;
    };
    const Expected order[] = {
        {"rock", false, 1, nullptr}, {"tree", false, 1, nullptr}, {"tree", false, 2, &lamp},
        {"rock", false, 2, &lamp},   {"rock", false, 2, &sun},
        // The last light stays current until the frame ends.
        {"tree", true, 0, &sun},
    };
    ASSERT_EQ(draws.size(), std::size(order));
    for (size_t i = 0; i < draws.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Draw& draw = draws[i];
        EXPECT_EQ(draw.name, order[i].name);
        EXPECT_EQ(draw.debug, order[i].debug);
        EXPECT_EQ(draw.pass, order[i].pass);
        EXPECT_EQ(draw.light, order[i].light);
        // The render-state manager reads the queue's ambient colour in every pass.
        EXPECT_TRUE(SameColour(draw.ambient, queue->ambientColour));
        if (draw.pass == 2)
        {
            // Each light adds onto the nearest surface the ambient pass left.
            EXPECT_EQ(draw.zFunc, CompareEqual);
            EXPECT_EQ(draw.zWrite, 0u);
            EXPECT_EQ(draw.alphaBlend, 1u);
            EXPECT_EQ(draw.srcBlend, BlendOne);
            EXPECT_EQ(draw.destBlend, BlendOne);
            EXPECT_EQ(draw.deviceAmbient, 0u);
        }
        else
        {
            EXPECT_EQ(draw.zFunc, CompareLessEqual);
        }
        if (draw.pass == 1)
        {
            EXPECT_EQ(draw.zWrite, 1u);
            EXPECT_EQ(draw.alphaBlend, 0u);
            // Unlit in the ambient pass: the surface takes the scene's ambient.
            EXPECT_EQ(draw.textureFactor, Colour(0.5f, 0.25f, 1.0f, 1.0f).ToARGB());
        }
    }
    // The sun's light went to the device, then the frame's end let it go.
    EXPECT_GE(Calls().Count(DeviceOp::SetLight, {0}), 3u);
    EXPECT_EQ(queue->GetCurrentLight(), nullptr);
    EXPECT_EQ(states->GetCurrentLight(), nullptr);
    EXPECT_EQ(frame->GetPassMode(), 0);
    // The lists keep their references until the next clear; the light
    // references are the lists' only.
    EXPECT_EQ(rock.references, 4);
    EXPECT_EQ(tree.references, 4);
    EXPECT_EQ(lamp.references, 2);
    EXPECT_EQ(sun.references, 2);
    queue->Clear();
    EXPECT_EQ(rock.references, 1);
    EXPECT_EQ(tree.references, 1);
    EXPECT_EQ(lamp.references, 1);
    EXPECT_EQ(sun.references, 1);
}

TEST_F(RenderQueueTest, ASceneWithoutLightsDrawsOnlyTheAmbientAndDebugPasses)
{
    TestEntry rock(*this, "rock");
    queue->Add(&rock);
    queue->AddDebug(&rock);
    Calls().calls.clear();
    DrawFrame();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].pass, 1);
    EXPECT_FALSE(draws[0].debug);
    EXPECT_EQ(draws[1].pass, 0);
    EXPECT_TRUE(draws[1].debug);
    EXPECT_EQ(Calls().Count(DeviceOp::SetRenderState, {static_cast<uint32_t>(RenderState::ZFunc), CompareEqual}),
              1u)
        << "the empty lighting pass still sets its depth test once";
    EXPECT_EQ(Calls().Count(DeviceOp::SetLight), 0u);
    EXPECT_EQ(Calls().Count(DeviceOp::LightEnable, {0, 1}), 0u);

    // An empty queue draws nothing and leaves the pass at 0.
    queue->Clear();
    draws.clear();
    DrawFrame();
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(frame->GetPassMode(), 0);
}

TEST_F(RenderQueueTest, AMainLightListsOnlyMainLitEntitiesAndEachLightHasOneList)
{
    TestEntry shaded(*this, "shaded", true);
    TestEntry unlit(*this, "unlit", false);
    test::TestLight main;
    main.main = true;
    test::TestLight fill;

    queue->AddToLight(&main, &unlit);
    EXPECT_TRUE(queue->GetLightLists().empty()) << "a skipped entity makes no list";
    queue->AddToLight(&main, &shaded);
    queue->AddToLight(&fill, &unlit);
    queue->AddToLight(&fill, &shaded);
    queue->AddToLight(&main, &shaded);
    // Null is not listed.
    queue->AddToLight(&fill, nullptr);
    queue->AddToLight(nullptr, &shaded);
    queue->Add(nullptr);

    const auto& lists = queue->GetLightLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->GetLight(), &main);
    EXPECT_EQ(lists[0]->GetEntities(), (std::vector<RenderQueueEntry*>{&shaded, &shaded}));
    EXPECT_EQ(lists[1]->GetLight(), &fill);
    EXPECT_EQ(lists[1]->GetEntities(), (std::vector<RenderQueueEntry*>{&unlit, &shaded}));
    EXPECT_EQ(queue->GetMainList()->GetEntities().size(), 0u);
    EXPECT_EQ(queue->GetDebugList(), nullptr);
    EXPECT_EQ(shaded.references, 4);
    EXPECT_EQ(unlit.references, 2);
    queue->Clear();
}

TEST_F(RenderQueueTest, ClearKeepsTheCurrentLightAndAmbientColourAndTheFrameEndReleasesTheLight)
{
    TestEntry rock(*this, "rock");
    test::TestLight sun;
    queue->Add(&rock);
    queue->AddToLight(&sun, &rock);
    queue->ambientColour = Colour(0.2f, 0.3f, 0.4f, 0.0f);
    queue->SetLight(&sun);
    EXPECT_EQ(sun.references, 3);
    queue->Clear();
    EXPECT_EQ(queue->GetMainList(), nullptr);
    EXPECT_TRUE(queue->GetLightLists().empty());
    EXPECT_EQ(queue->GetCurrentLight(), &sun);
    EXPECT_EQ(sun.references, 2);
    EXPECT_TRUE(SameColour(queue->ambientColour, Colour(0.2f, 0.3f, 0.4f, 0.0f)));
    EXPECT_EQ(rock.references, 1);

    // Render starts without a light; the last lighting pass's light stays
    // current until the frame ends.
    queue->AddToLight(&sun, &rock);
    ASSERT_TRUE(frame->BeginRender(nullptr));
    queue->Render();
    EXPECT_EQ(queue->GetCurrentLight(), &sun);
    EXPECT_EQ(states->GetCurrentLight(), &sun);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].light, &sun);
    frame->EndRender();
    EXPECT_EQ(queue->GetCurrentLight(), nullptr);
    queue->Clear();
    EXPECT_EQ(sun.references, 1);
}

} // namespace
} // namespace velmar
