// Tests of the 3D entity: the local, world and inverse matrices and the boxes
// behind their flags, the update's integration, the bounds clamp, and the
// copy of a definition.
#include "World/Entity.h"

#include "Foundation/MathTestUtil.h"
#include "Foundation/MathUtil.h"
#include "Foundation/ResourceManager.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar
{
namespace
{

using test::Near;

// Small trees of entities are built in the fixture's container, changed through a setter, a flag
// or a velocity, and read back through getters. The getters are part of the mechanism: a change
// marks matrices and boxes stale, and the next read rebuilds them. Flag checks therefore have to
// come before the read that would make the flag valid again. A child starts with two references,
// one from its creation and one from its parent, so releasing it completely takes both.
class EntityTest : public testing::Test
{
protected:
    // Declared before the container, so it is built first and destroyed last.
    ResourceManager registry;
    EntityContainer entities;

    Entity* Make(const char* name)
    {
        Entity* entity = entities.Create(name, "Entity");
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_NE(entity, nullptr) << name;
        return entity;
    }

    // A child added to parent, holding only the parent's reference besides
    // the container's.
    Entity* MakeChild(Entity* parent, const char* name)
    {
        Entity* child = Make(name);
        parent->AddChild(child);
        return child;
    }
};

TEST_F(EntityTest, ANewEntityStandsAtTheOriginWithIdentityMatrices)
{
    Entity* entity = Make("e");
    EXPECT_TRUE(Near(entity->GetWorldMatrix(), Matrix4()));
    EXPECT_TRUE(Near(entity->GetInverseWorldMatrix(), Matrix4()));
    EXPECT_TRUE(Near(entity->GetWorldPosition(), Vector3()));
    // The mask limits the check to these two bits, since the reads above may have set validity
    // flags as well.
    EXPECT_EQ(entity->GetFlags() & (Entity::FlagNotify | Entity::FlagSpatial),
              Entity::FlagNotify | Entity::FlagSpatial);
    EXPECT_EQ(entity->GetResourceType(), ResourceType::Entity);
    EXPECT_EQ(entity->GetFamilyBits(), 0x3u);
}

// The child's world position is the parent's translation plus the child's offset after the
// parent's scale and rotation. The inverse is checked on the same four set-ups.
TEST_F(EntityTest, AChildTurnsAndMovesWithItsParent)
{
    struct Case
    {
        Vector3 parentTranslation;
        Vector3 parentAngles;
        Vector3 parentScale;
        Vector3 childTranslation;
        Vector3 expected;
    };
    // The last row shows the scale at work: each offset of 1 is doubled, so 1, 2, 3 becomes 3, 4,
    // 5.
    const Case cases[] = {
        // 90 degrees about y takes +x to -z.
        {{10, 0, 0}, {0, HalfPi, 0}, {1, 1, 1}, {1, 0, 0}, {10, 0, -1}},
        {{0, 5, 0}, {0, Pi, 0}, {1, 1, 1}, {0, 0, 2}, {0, 5, -2}},
        // 90 degrees about x (pitch) takes +z to -y.
        {{0, 0, 0}, {HalfPi, 0, 0}, {1, 1, 1}, {0, 0, 3}, {0, -3, 0}},
        {{1, 2, 3}, {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {3, 4, 5}},
    };
    for (const Case& test : cases)
    {
        Entity* parent = Make("parent");
        Entity* child = MakeChild(parent, "child");
        parent->SetTranslation(test.parentTranslation);
        parent->SetEulerRotation(test.parentAngles);
        parent->SetScale(test.parentScale);
        child->SetTranslation(test.childTranslation);
        // The tolerance is there because HalfPi and Pi are rounded, so their sines and cosines are
        // not exactly 0 or 1.
        EXPECT_TRUE(Near(child->GetWorldPosition(), test.expected, 1e-4f));

        // A matrix times its inverse must give the identity. In the row with scale 2 this also
        // proves that the inverse undoes the scale and not just the rotation.
        Matrix4 product;
        product.Multiply(child->GetWorldMatrix(), child->GetInverseWorldMatrix());
        EXPECT_TRUE(Near(product, Matrix4(), 1e-4f));
        entities.Release(parent); // gives back its reference on the child
        // The reference from Make is still held after the parent has gone, so the child needs a
        // release of its own.
        entities.Release(child);
    }
    // A count of zero after four rounds shows that neither the parents nor the children were kept
    // by a leftover reference.
    EXPECT_EQ(entities.GetCount(), 0u);
}

TEST_F(EntityTest, MovingAParentMarksTheWholeSubtreeStale)
{
    Entity* root = Make("root");
    Entity* child = MakeChild(root, "child");
    Entity* grandchild = MakeChild(child, "grandchild");
    // An offset of its own lets the later result of (5, 1, 0) show both parts: 5 from the root and
    // 1 from the grandchild.
    grandchild->SetTranslation(0, 1, 0);
    EXPECT_TRUE(Near(grandchild->GetWorldPosition(), Vector3(0, 1, 0)));
    EXPECT_TRUE(grandchild->HasFlag(Entity::FlagWorldValid));
    // Both boxes are read only to get them built. Without that, the box flags could be clear from
    // the start and the checks after the move would prove nothing.
    grandchild->GetWorldAABB();
    root->GetSubtreeAABB();

    root->SetTranslation(5, 0, 0);
    // This loop must run before the next position read, which rebuilds world matrices on its way
    // up the tree and sets their flags again.
    for (Entity* entity : {root, child, grandchild})
    {
        EXPECT_FALSE(entity->HasFlag(Entity::FlagWorldValid)) << entity->GetName().GetText();
        EXPECT_FALSE(entity->HasFlag(Entity::FlagInverseValid));
        EXPECT_FALSE(entity->HasFlag(Entity::FlagWorldBoxValid));
        EXPECT_FALSE(entity->HasFlag(Entity::FlagSubtreeBoxValid));
    }
    // Only the moved entity rebuilds its local matrix.
    EXPECT_FALSE(root->HasFlag(Entity::FlagLocalValid));
    // The grandchild's own translation did not change, so its local matrix is still right and only
    // the product with its parents is stale.
    EXPECT_TRUE(grandchild->HasFlag(Entity::FlagLocalValid));
    EXPECT_TRUE(Near(grandchild->GetWorldPosition(), Vector3(5, 1, 0)));
    EXPECT_TRUE(child->HasFlag(Entity::FlagWorldValid)); // built on the way
}

TEST_F(EntityTest, WithNotificationsOffTheWorldCachesKeepTheirOldValues)
{
    Entity* root = Make("root");
    Entity* child = MakeChild(root, "child");
    // This read fills the caches at the origin. Without it the first read after the move would
    // build from the new translation and return 7.
    EXPECT_TRUE(Near(child->GetWorldPosition(), Vector3()));
    root->SetFlag(Entity::FlagNotify, false);
    root->SetTranslation(7, 0, 0);
    EXPECT_TRUE(Near(root->GetWorldPosition(), Vector3()));
    EXPECT_TRUE(Near(child->GetWorldPosition(), Vector3()));
    root->SetFlag(Entity::FlagNotify, true);
    // The move was made while nothing was being marked, so this call makes root and child stale.
    // The next read then picks up the translation of 7 that was stored all along.
    root->InvalidateTransform();
    EXPECT_TRUE(Near(child->GetWorldPosition(), Vector3(7, 0, 0)));
}

TEST_F(EntityTest, AnExplicitLocalMatrixLastsUntilTheNextRebuild)
{
    Entity* entity = Make("e");
    Matrix4 given;
    given.RotationY(0.5f);
    given.SetTranslation(Vector3(1, 2, 3));
    entity->SetLocalTransform(given);
    EXPECT_EQ(entity->GetRotationMode(), Entity::RotationExplicit);
    // The translation is taken out of the given matrix and stored, which is why it survives the
    // rebuild below while the rotation does not.
    EXPECT_TRUE(Near(entity->GetTranslation(), Vector3(1, 2, 3)));
    EXPECT_TRUE(Near(entity->GetWorldMatrix(), given));

    // A non-static update rebuilds from scale, orientation and translation:
    // the rotation is gone, the translation stays.
    entity->Update(0.1f);
    // The mode still says explicit after the rebuild, so the mode alone does not tell whether the
    // given matrix is in use.
    EXPECT_EQ(entity->GetRotationMode(), Entity::RotationExplicit);
    Matrix4 expected;
    expected.SetTranslation(Vector3(1, 2, 3));
    EXPECT_TRUE(Near(entity->GetWorldMatrix(), expected));

    // The matrix is given again so that its rotation is present and the effect of setting angles
    // can be seen. Even zero angles leave the explicit mode and replace the rotation.
    entity->SetLocalTransform(given);
    entity->SetEulerRotation(0, 0, 0);
    EXPECT_EQ(entity->GetRotationMode(), Entity::RotationEuler);
    EXPECT_TRUE(Near(entity->GetWorldMatrix(), expected));
}

TEST_F(EntityTest, TheUpdateIntegratesVelocitiesInTheParentsSpace)
{
    Entity* parent = Make("parent");
    Entity* child = MakeChild(parent, "child");
    parent->SetEulerRotation(0, HalfPi, 0);
    child->velocity = Vector3(2, 0, 0);
    child->Update(0.5f);
    // The step is 2 * 0.5 = 1 along the child's local x. The parent's quarter turn about y shows
    // that as -z in the world, for the position as for the velocity.
    EXPECT_TRUE(Near(child->GetTranslation(), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(child->GetWorldPosition(), Vector3(0, 0, -1), 1e-5f));
    EXPECT_TRUE(Near(child->GetWorldVelocity(), Vector3(0, 0, -2), 1e-5f));
    // Both values still show where the child stood before the step.
    EXPECT_TRUE(Near(child->GetPreviousTranslation(), Vector3()));
    EXPECT_TRUE(Near(child->GetUpdatePosition(), Vector3()));
    child->velocity = Vector3(3, 7, 4);
    // The y component of 7 is left out: the square root of 3 * 3 + 4 * 4 is 5.
    EXPECT_FLOAT_EQ(child->GetHorizontalSpeed(), 5.0f);
}

// After seven steps of one radian, x has passed a full turn once and reads about 0.717. z goes
// below zero on the first step and again on the seventh, so two turns are added and it reads about
// 5.566.
TEST_F(EntityTest, AngularVelocityWrapsTheAnglesIntoOneTurn)
{
    Entity* entity = Make("e");
    entity->angularVelocity = Vector3(1, 0, -1);
    for (int i = 0; i < 7; ++i)
        entity->Update(1.0f);
    EXPECT_NEAR(entity->GetEulerRotation().x, 7.0f - TwoPi, 1e-5f);
    EXPECT_NEAR(entity->GetEulerRotation().z, TwoPi - 7.0f + TwoPi, 1e-4f);
}

TEST_F(EntityTest, AStaticEntityDoesNotMoveButItsChildrenDo)
{
    Entity* parent = Make("parent");
    Entity* child = MakeChild(parent, "child");
    parent->isStatic = true;
    parent->velocity = Vector3(1, 0, 0);
    parent->angularVelocity = Vector3(0, 1, 0);
    parent->SetTranslation(3, 0, 0);
    child->velocity = Vector3(0, 1, 0);
    // Only the parent is updated, so the child's step of 1 in y proves that a static parent still
    // passes the update down.
    parent->Update(1.0f);
    EXPECT_TRUE(Near(parent->GetTranslation(), Vector3(3, 0, 0)));
    EXPECT_TRUE(Near(parent->GetEulerRotation(), Vector3()));
    // The update position is recorded for a static entity too, even though nothing is integrated.
    EXPECT_TRUE(Near(parent->GetUpdatePosition(), Vector3(3, 0, 0)));
    EXPECT_TRUE(Near(child->GetWorldPosition(), Vector3(3, 1, 0)));
}

TEST_F(EntityTest, AnInactiveEntityIsNotMovedByItsUpdate)
{
    Entity* entity = Make("e");
    entity->velocity = Vector3(1, 0, 0);
    entity->SetActive(false);
    entity->Update(1.0f);
    EXPECT_TRUE(Near(entity->GetTranslation(), Vector3()));
    entity->SetActive(true);
    entity->Update(1.0f);
    // The result is 1 and not 2, so the second spent inactive is not made up later.
    EXPECT_TRUE(Near(entity->GetTranslation(), Vector3(1, 0, 0)));
}

TEST_F(EntityTest, TheClampPutsACrossingEntityOnTheBoundWhateverItsStep)
{
    struct Case
    {
        Vector3 start;
        Vector3 velocity;
        Vector3 expected;
    };
    // With a time step of 1 the velocity equals the step. The first row would reach 15 and the
    // second 10.5, and both must end exactly on 10.
    const Case cases[] = {
        {{0, 0, 0}, {15, 0, 0}, {10, 0, 0}},     // a long step across max x
        {{9.5f, 0, 0}, {1, 0, 0}, {10, 0, 0}},   // a short one
        {{0, 0, 0}, {0, -30, 0}, {0, -10, 0}},   // across min y
        {{0, 0, 0}, {40, 40, 0}, {10, 10, 0}},   // two axes at once
        {{0, 0, 0}, {3, 2, 1}, {3, 2, 1}},       // inside
        {{0, 0, 10}, {0, 0, 0}, {0, 0, 10}},     // on the bound counts as inside
    };
    for (const Case& test : cases)
    {
        Entity* entity = Make("e");
        entity->boundsBox.FromCorners(Vector3(-10, -10, -10), Vector3(10, 10, 10));
        entity->SetTranslation(test.start);
        entity->velocity = test.velocity;
        entity->Update(1.0f);
        EXPECT_TRUE(Near(entity->GetTranslation(), test.expected)) << test.velocity.x << " " << test.velocity.y;
        // The world position is checked as well, because a matrix built before the clamp would
        // still show the place beyond the bound.
        EXPECT_TRUE(Near(entity->GetWorldPosition(), test.expected));
        entities.Release(entity);
    }
}

TEST_F(EntityTest, AnEntityOutsideItsBoundsWithoutAStepStaysWhereItIs)
{
    Entity* entity = Make("e");
    entity->boundsBox.FromCorners(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    entity->SetTranslation(5, 0, 0);
    // With no velocity there is no crossing to clamp, so the entity is not pulled from 5 back to
    // the bound at 1.
    entity->Update(1.0f);
    EXPECT_TRUE(Near(entity->GetTranslation(), Vector3(5, 0, 0)));

    // A step that moves along another axis only is undone as a whole.
    entity->velocity = Vector3(0, 0.5f, 0);
    // y would reach 0.5, which is within its bounds, but x is still outside at 5 and this step did
    // not cross that bound. The whole step is taken back and y returns to 0.
    entity->Update(1.0f);
    EXPECT_TRUE(Near(entity->GetTranslation(), Vector3(5, 0, 0)));
}

// The spatial child's box spans 9 to 11 in x, and the root's own origin extends the result down to
// 0. The hidden child would pull the lowest y to -51 if it were counted.
TEST_F(EntityTest, TheSubtreeBoxHoldsTheSpatialChildrenOnly)
{
    Entity* root = Make("root");
    Entity* spatial = MakeChild(root, "spatial");
    Entity* hidden = MakeChild(root, "hidden");
    AABB unit;
    unit.FromCorners(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    spatial->SetLocalAABB(unit);
    hidden->SetLocalAABB(unit);
    spatial->SetTranslation(10, 0, 0);
    hidden->SetTranslation(0, -50, 0);
    hidden->SetFlag(Entity::FlagSpatial, false);

    const AABB& box = root->GetSubtreeAABB();
    EXPECT_TRUE(box.valid);
    EXPECT_TRUE(Near(box.min, Vector3(0, -1, -1)));
    EXPECT_TRUE(Near(box.max, Vector3(11, 1, 1)));

    root->SetEulerRotation(0, Pi, 0);
    // The box is fetched anew after the turn, which makes it stale. Half a turn about y maps the x
    // range 0 to 11 onto -11 to 0.
    EXPECT_TRUE(Near(root->GetSubtreeAABB().min, Vector3(-11, -1, -1), 1e-4f));
    EXPECT_TRUE(Near(spatial->GetWorldAABB().centre, Vector3(-10, 0, 0), 1e-4f));
}

// Three levels are used so that a call reaching only the direct children would fail on the
// grandchild.
TEST_F(EntityTest, InitialiseMarksTheWholeTree)
{
    Entity* root = Make("root");
    Entity* child = MakeChild(root, "child");
    Entity* grandchild = MakeChild(child, "grandchild");
    root->Initialise();
    EXPECT_TRUE(root->IsInitialised());
    EXPECT_TRUE(child->IsInitialised());
    EXPECT_TRUE(grandchild->IsInitialised());
}

TEST_F(EntityTest, AnEntityKeepsItsOwnCopyOfADefinition)
{
    EntityDefinition definition;
    definition.GetData().SetName(DefinitionName::Model, "Models/barrel");
    definition.GetData().SetRate(DefinitionRate::WalkSpeed, {120.0f, 100.0f, 200.0f});
    Entity* entity = Make("e");
    EXPECT_FALSE(entity->HasDefinition());
    // Without a definition the data still answers with a default rate of 100. The 120 set above
    // differs from it, so the later check can tell the two apart.
    EXPECT_FLOAT_EQ(entity->GetDefinitionData().GetRate(DefinitionRate::WalkSpeed).value, 100.0f);

    entity->SetDefinition(&definition);
    // The source is changed after it was handed over; an entity that kept a pointer to it would
    // now report the crate.
    definition.GetData().SetName(DefinitionName::Model, "Models/crate");
    EXPECT_TRUE(entity->HasDefinition());
    EXPECT_STREQ(entity->GetDefinitionData().GetName(DefinitionName::Model).GetText(), "Models/barrel");
    EXPECT_FLOAT_EQ(entity->GetDefinitionData().GetRate(DefinitionRate::WalkSpeed).value, 120.0f);
    EXPECT_FLOAT_EQ(entity->GetDefinitionData().GetRate(DefinitionRate::WalkSpeed).max, 200.0f);

    entity->SetDefinition(nullptr);
    // Passing null leaves the data copied earlier in place.
    EXPECT_STREQ(entity->GetDefinitionData().GetName(DefinitionName::Model).GetText(), "Models/barrel");
}

} // namespace
} // namespace velmar
