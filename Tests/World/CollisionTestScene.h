// A collision scene built in code for the collision tests: the registry,
// the geometry container, the collision manager and the registrations, a
// scene root, and builders for meshes (faces oriented by the normal they
// should face), actor cylinders and the entities that carry them.
#pragma once

#include "Foundation/LogFile.h"
#include "Foundation/MathTestUtil.h"
#include "Foundation/ResourceManager.h"
#include "World/CollisionCylinder.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionManager.h"
#include "World/CollisionMesh.h"
#include "World/CollisionRegistrationManager.h"
#include "World/EntityContainer.h"
#include "World/GeomFile.h"
#include "World/RenderableEntity.h"
#include "World/SceneGraph.h"
#include "World/TriangleOctree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velmar::test
{

// Triangles for one mesh, each wound so that its plane faces a given way.
class MeshBuilder
{
public:
    MeshBuilder& Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& facing)
    {
        const Vector3 normal = Vector3::Cross(b - a, c - a);
        const bool flip = Vector3::Dot(normal, facing) < 0.0f;
        corners.push_back(a);
        corners.push_back(flip ? c : b);
        corners.push_back(flip ? b : c);
        return *this;
    }
    // A rectangle a, b, c, d (in order around it) as two triangles.
    MeshBuilder& Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& facing)
    {
        return Triangle(a, b, c, facing).Triangle(a, c, d, facing);
    }
    // A horizontal square of half size around (0, height, 0), facing up.
    MeshBuilder& Floor(float height, float half = 1000.0f)
    {
        return Quad(Vector3(-half, height, -half), Vector3(half, height, -half), Vector3(half, height, half),
                    Vector3(-half, height, half), Vector3(0, 1, 0));
    }
    // The closed box min..max, every face facing out.
    MeshBuilder& Box(const Vector3& lo, const Vector3& hi)
    {
        Quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0});
        Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
        Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {-1, 0, 0});
        Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
        Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1});
        Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
        return *this;
    }

    // The tree the geometry tool would build: an octree over the box of the
    // vertices, written as a ".geom" file and read back.
    std::vector<uint8_t> Encode(int depth = 4) const
    {
        TriangleOctree tree;
        for (const Vector3& corner : corners)
            tree.AddVertex(corner);
        for (uint32_t i = 0; i + 2 < corners.size(); i += 3)
            tree.AddTriangle(i, i + 1, i + 2);
        AABB box;
        box.FromPoints(static_cast<int>(corners.size()), corners.data());
        tree.bounds.FromCorners(box.min, box.max);
        tree.InsertAll(depth);
        return GeomFile::EncodeMesh(tree);
    }

    std::vector<Vector3> corners;
};

class CollisionScene : public testing::Test
{
protected:
    static constexpr float Gravity = 600.0f;

    CollisionScene()
    {
        scene = static_cast<SceneGraph*>(entities.Create("_World_Test", "SceneGraph"));
    }

    CollisionMesh* MakeMesh(const char* name, const MeshBuilder& builder, int depth = 4)
    {
        const std::vector<uint8_t> file = builder.Encode(depth);
        const GeomFile::Header header = GeomFile::ReadHeader(file.data());
        const String unique = String(name) + geometries.GetUniqueSuffix();
        auto* mesh = static_cast<CollisionMesh*>(geometries.Create(unique, "CollisionMesh"));
        String error;
        EXPECT_TRUE(mesh->Build(file.data() + GeomFile::HeaderSize, file.size() - GeomFile::HeaderSize,
                                header.vertexCount, header.triangleCount, header.nodeCount, error))
            << error.GetText();
        return mesh;
    }

    // Names need not be unique: each call makes a geometry of its own.
    CollisionCylinder* MakeCylinder(const char* name, float height = 180.0f, float radius = 20.0f)
    {
        const String unique = String(name) + geometries.GetUniqueSuffix();
        auto* cylinder = static_cast<CollisionCylinder*>(geometries.Create(unique, "CollisionCylinder"));
        cylinder->SetUp(Vector3(0, 0, 0), Vector3(0, height, 0), radius);
        return cylinder;
    }

    RenderableEntity* Add(const char* name, CollisionGeometry* geometry, const Vector3& at, Entity* parent = nullptr,
                          const char* type = "RenderableEntity")
    {
        const String unique = entities.Exists(name) ? String(name) + entities.GetUniqueSuffix() : String(name);
        auto* entity = static_cast<RenderableEntity*>(entities.Create(unique, type));
        entity->SetCollisionGeometry(geometry);
        entity->SetTranslation(at);
        (parent != nullptr ? parent : scene)->AddChild(entity);
        return entity;
    }

    RenderableEntity* AddScenery(const char* name, CollisionMesh* mesh, const Vector3& at = Vector3())
    {
        RenderableEntity* entity = Add(name, mesh, at);
        entity->isStatic = true;
        return entity;
    }

    // An actor that falls as the player's characters do.
    RenderableEntity* AddActor(const char* name, const Vector3& at, float gravity = Gravity)
    {
        if (actorShape == nullptr)
            actorShape = MakeCylinder("actor");
        RenderableEntity* actor = Add(name, actorShape, at);
        actor->gravity = gravity;
        return actor;
    }

    // One scene frame, after the falling actors gained their speed.
    void Step(float dt)
    {
        for (Node* child : scene->GetChildren())
        {
            auto* entity = static_cast<Entity*>(child);
            entity->velocity.y -= entity->gravity * dt;
        }
        scene->Update(dt);
    }

    static bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    ResourceManager registry;
    CollisionGeometryContainer geometries;
    CollisionManager collisions;
    CollisionRegistrationManager registrations;
    EntityContainer entities;
    SceneGraph* scene = nullptr;
    CollisionCylinder* actorShape = nullptr;
};

} // namespace velmar::test
