// Tests of the world-scope resource lists given back through their
// containers: one resource of each kind listed as a world's loading and
// scripts list them (an extra reference, or the only one), and the world's
// full release leaves every count where it was before the world took it.
#include "World/ScriptResourceReleasers.h"

#include "Graphics/FontContainer.h"
#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/TextureContainer.h"
#include "Platform/SoundContainer.h"
#include "Script/ZelScriptSystem.h"
#include "World/CollisionGeometryContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

class ScriptResourceReleasersTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        scripts = std::make_unique<ZelScriptSystem>();
        RegisterScriptResourceReleasers(*scripts);
    }

    void TearDown() override { scripts.reset(); }

    // Each kind: its list, how to make one resource under a name, and how to
    // read the container (whether the name is held, its count).
    struct Kind
    {
        ZelScriptResourceList list;
        std::function<Resource*(const String&)> make;
        std::function<Resource*(const String&)> find;
        // One more reference on a held name.
        std::function<Resource*(const String&)> share;
    };

    template <class Container>
    static Kind KindOf(ZelScriptResourceList list, Container& container, const char* typeName = "")
    {
        return Kind{list, [&container, typeName](const String& name) -> Resource* {
                        return container.Create(name, String(typeName));
                    },
                    [&container](const String& name) -> Resource* { return container.Get(name); },
                    [&container](const String& name) -> Resource* { return container.Acquire(name); }};
    }

    std::unique_ptr<ZelScriptSystem> scripts;
    FontContainer fonts;
    CollisionGeometryContainer geometry;
    SoundContainer sounds;
};

TEST_F(ScriptResourceReleasersTest, AWorldsFullReleaseGivesBackEveryListedReference)
{
    const std::vector<Kind> kinds = {
        KindOf(ZelScriptResourceList::Fonts, fonts),
        KindOf(ZelScriptResourceList::Models, *ModelContainer::GetInstance()),
        KindOf(ZelScriptResourceList::Textures, *TextureContainer::GetInstance()),
        KindOf(ZelScriptResourceList::SkinMeshAnimations, *SkinMeshAnimationContainer::GetInstance()),
        KindOf(ZelScriptResourceList::CollisionGeometry, geometry, "CollisionGeometry"),
        KindOf(ZelScriptResourceList::Sounds, sounds),
    };
    ASSERT_EQ(kinds.size(), ZelScriptResourceListCount);

    // "Shared" is held by someone else as well: the world's reference goes
    // and the resource stays. "Own" is the world's alone: it goes entirely.
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(ZelScriptResourceListNames[static_cast<int>(kind.list)]);
        Resource* shared = kind.make(String("Shared"));
        Resource* own = kind.make(String("Own"));
        ASSERT_NE(shared, nullptr);
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(kind.share(String("Shared")), shared);
        ASSERT_EQ(shared->GetReferenceCount(), 2);
        scripts->Add(kind.list, shared);
        scripts->Add(kind.list, own);
    }

    scripts->ReleaseResources();

    EXPECT_FALSE(LogHas("ZelScriptSystem::ReleaseResources()")) << LogText();
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(ZelScriptResourceListNames[static_cast<int>(kind.list)]);
        EXPECT_TRUE(scripts->GetResources(kind.list).empty());
        Resource* shared = kind.find(String("Shared"));
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->GetReferenceCount(), 1);
        EXPECT_EQ(kind.find(String("Own")), nullptr);
    }
}

} // namespace
} // namespace velmar
