// quillon-collision-bench: times the scene's collision frame with N actors
// walking over a terrain among obstacles.
//
//   quillon-collision-bench [--frames N] [--actors N]
//
// The scene: a terrain mesh of 20,000 triangles (a 100 x 100 grid of cells
// 100 units wide, gentle hills up to 120 high), its octree built as the
// geometry tool builds one (over the box of its vertices, depth 6), and 200
// box obstacles, each a static mesh entity of its own. The actors are
// upright cylinders 180 high and 20 wide with the world's default gravity,
// placed on the ground by the ground query; each frame every actor steers
// at walking speed along a heading that wanders, falls, and the scene graph
// updates, which runs the whole collision frame (the entities' updates with
// their ground snapping, the candidate pairs, the resolution passes and the
// watches). For N = 10, 100 and 1000 the line printed gives the median, in
// microseconds, of the frames' update times after a warm-up; the last line
// gives the growth from 100 to 1000 actors, whose goal is at most 12 (no
// faster than N log N), and whether 1000 actors stay under 4 ms a frame.
// With --actors only that count runs (for a profiler), without the last
// line. Exits with 1 when an actor's position stops being finite.
#include "Foundation/AABB.h"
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

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace velmar;
using bench::Median;

constexpr int GridCells = 100;
constexpr float CellSize = 100.0f;
constexpr float HalfExtent = GridCells * CellSize * 0.5f;
constexpr int ObstacleCount = 200;
constexpr int TerrainDepth = 6;
constexpr float Gravity = 600.0f;
constexpr float WalkSpeed = 150.0f;
constexpr float FrameTime = 1.0f / 60.0f;
constexpr int WarmUpFrames = 30;
constexpr double GrowthGoal = 12.0;
constexpr double FrameGoalMicroseconds = 4000.0;

// A fixed sequence, so every run walks the same scene.
class Random
{
public:
    explicit Random(uint64_t seed) : state(seed) {}
    float Uniform(float low, float high)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = static_cast<double>(state >> 40) / static_cast<double>(1ull << 24);
        return static_cast<float>(low + (high - low) * unit);
    }

private:
    uint64_t state;
};

float TerrainHeight(float x, float z)
{
    return 60.0f + 60.0f * std::sin(x / 700.0f) * std::cos(z / 900.0f);
}

CollisionMesh* BuildMesh(CollisionGeometryContainer& geometries, const std::string& name, TriangleOctree& tree,
                         int depth)
{
    AABB box;
    box.FromPoints(static_cast<int>(tree.GetVertices().size()), tree.GetVertices().data());
    tree.bounds.FromCorners(box.min, box.max);
    tree.InsertAll(depth);
    const std::vector<uint8_t> file = GeomFile::EncodeMesh(tree);
    const GeomFile::Header header = GeomFile::ReadHeader(file.data());
    auto* mesh = static_cast<CollisionMesh*>(geometries.Create(String(name.c_str()), "CollisionMesh"));
    String error;
    if (!mesh->Build(file.data() + GeomFile::HeaderSize, file.size() - GeomFile::HeaderSize, header.vertexCount,
                     header.triangleCount, header.nodeCount, error))
    {
        std::fprintf(stderr, "quillon-collision-bench: %s\n", error.GetText());
        std::exit(1);
    }
    return mesh;
}

CollisionMesh* BuildTerrain(CollisionGeometryContainer& geometries)
{
    TriangleOctree tree;
    for (int row = 0; row <= GridCells; ++row)
    {
        for (int column = 0; column <= GridCells; ++column)
        {
            const float x = -HalfExtent + CellSize * static_cast<float>(column);
            const float z = -HalfExtent + CellSize * static_cast<float>(row);
            tree.AddVertex(Vector3(x, TerrainHeight(x, z), z));
        }
    }
    const auto at = [](int row, int column) { return static_cast<uint32_t>(row * (GridCells + 1) + column); };
    // Wound so that the faces look up.
    for (int row = 0; row < GridCells; ++row)
    {
        for (int column = 0; column < GridCells; ++column)
        {
            tree.AddTriangle(at(row, column), at(row + 1, column), at(row, column + 1));
            tree.AddTriangle(at(row, column + 1), at(row + 1, column), at(row + 1, column + 1));
        }
    }
    return BuildMesh(geometries, "terrain", tree, TerrainDepth);
}

// A closed box about the origin, faces looking out.
CollisionMesh* BuildBox(CollisionGeometryContainer& geometries, const std::string& name, const Vector3& half)
{
    TriangleOctree tree;
    for (int corner = 0; corner < 8; ++corner)
    {
        tree.AddVertex(Vector3((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y * 2.0f : 0.0f,
                               (corner & 4) ? half.z : -half.z));
    }
    // Each face as four corners in order around it, split in two and wound
    // to look away from the box's centre.
    const uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    const Vector3 centre(0.0f, half.y, 0.0f);
    for (const auto& face : faces)
    {
        const std::vector<Vector3>& v = tree.GetVertices();
        const Vector3 normal = Vector3::Cross(v[face[1]] - v[face[0]], v[face[2]] - v[face[0]]);
        const bool outward = Vector3::Dot(normal, v[face[0]] - centre) > 0.0f;
        const uint32_t b = outward ? face[1] : face[3];
        const uint32_t d = outward ? face[3] : face[1];
        tree.AddTriangle(face[0], b, face[2]);
        tree.AddTriangle(face[0], face[2], d);
    }
    return BuildMesh(geometries, name, tree, 0);
}

struct Walker
{
    RenderableEntity* entity = nullptr;
    float heading = 0.0f;
};

struct Result
{
    double medianMicroseconds = 0.0;
    bool finite = true;
};

Result Run(int actorCount, int frames)
{
    ResourceManager registry;
    CollisionGeometryContainer geometries;
    CollisionManager collisions;
    CollisionRegistrationManager registrations;
    auto entities = std::make_unique<EntityContainer>();
    Random random(7);

    auto* scene = static_cast<SceneGraph*>(entities->Create("_World_Bench", "SceneGraph"));
    auto* terrain = static_cast<RenderableEntity*>(entities->Create("terrain", "RenderableEntity"));
    terrain->SetCollisionGeometry(BuildTerrain(geometries));
    terrain->isStatic = true;
    scene->AddChild(terrain);

    for (int i = 0; i < ObstacleCount; ++i)
    {
        const std::string name = "obstacle" + std::to_string(i);
        const Vector3 half(random.Uniform(30.0f, 80.0f), random.Uniform(20.0f, 60.0f), random.Uniform(30.0f, 80.0f));
        auto* obstacle = static_cast<RenderableEntity*>(entities->Create(String(name.c_str()), "RenderableEntity"));
        obstacle->SetCollisionGeometry(BuildBox(geometries, name, half));
        const float x = random.Uniform(-HalfExtent * 0.9f, HalfExtent * 0.9f);
        const float z = random.Uniform(-HalfExtent * 0.9f, HalfExtent * 0.9f);
        // Sunk a little, so no gap opens under it on a slope.
        obstacle->SetTranslation(Vector3(x, TerrainHeight(x, z) - 10.0f, z));
        obstacle->isStatic = true;
        scene->AddChild(obstacle);
    }

    auto* shape = static_cast<CollisionCylinder*>(geometries.Create("actor", "CollisionCylinder"));
    shape->SetUp(Vector3(0, 0, 0), Vector3(0, 180, 0), 20.0f);
    std::vector<Walker> walkers;
    for (int i = 0; i < actorCount; ++i)
    {
        const std::string name = "actor" + std::to_string(i);
        auto* actor = static_cast<RenderableEntity*>(entities->Create(String(name.c_str()), "RenderableEntity"));
        actor->SetCollisionGeometry(shape);
        const float x = random.Uniform(-HalfExtent * 0.95f, HalfExtent * 0.95f);
        const float z = random.Uniform(-HalfExtent * 0.95f, HalfExtent * 0.95f);
        actor->SetTranslation(Vector3(x, TerrainHeight(x, z) + 300.0f, z));
        actor->gravity = Gravity;
        scene->AddChild(actor);
        walkers.push_back(Walker{actor, random.Uniform(0.0f, 6.2831853f)});
    }

    scene->Initialise();
    for (Walker& walker : walkers)
    {
        Vector3 ground;
        if (collisions.GetGroundHeight(walker.entity, ground))
        {
            walker.entity->SetTranslation(ground);
        }
    }

    std::vector<double> times;
    Result result;
    for (int frame = 0; frame < WarmUpFrames + frames; ++frame)
    {
        for (Walker& walker : walkers)
        {
            walker.heading += random.Uniform(-0.05f, 0.05f);
            RenderableEntity* actor = walker.entity;
            actor->velocity.x = std::sin(walker.heading) * WalkSpeed;
            actor->velocity.z = std::cos(walker.heading) * WalkSpeed;
            actor->velocity.y -= actor->gravity * FrameTime;
        }
        const auto start = std::chrono::steady_clock::now();
        scene->Update(FrameTime);
        const auto end = std::chrono::steady_clock::now();
        if (frame >= WarmUpFrames)
        {
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    for (const Walker& walker : walkers)
    {
        const Vector3& at = walker.entity->GetTranslation();
        result.finite = result.finite && std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
    }
    result.medianMicroseconds = Median(times);
    entities.reset();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 200;
    int only = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
        {
            frames = std::max(1, std::atoi(argv[++i]));
        }
        else if (std::strcmp(argv[i], "--actors") == 0 && i + 1 < argc)
        {
            only = std::max(1, std::atoi(argv[++i]));
        }
    }
    if (only != 0)
    {
        const Result result = Run(only, frames);
        std::printf("collision: %4d actors over 20,000 terrain triangles and %d obstacles: %9.1f us per frame\n",
                    only, ObstacleCount, result.medianMicroseconds);
        return result.finite ? 0 : 1;
    }
    bool finite = true;
    double at100 = 0.0;
    double at1000 = 0.0;
    for (int count : {10, 100, 1000})
    {
        const Result result = Run(count, frames);
        finite = finite && result.finite;
        std::printf("collision: %4d actors over 20,000 terrain triangles and %d obstacles: %9.1f us per frame\n",
                    count, ObstacleCount, result.medianMicroseconds);
        if (count == 100)
            at100 = result.medianMicroseconds;
        if (count == 1000)
            at1000 = result.medianMicroseconds;
    }
    const double growth = at100 > 0.0 ? at1000 / at100 : 0.0;
    std::printf("collision: growth from 100 to 1000 actors %.1fx (goal at most %.0fx); 1000 actors %s %.0f us\n",
                growth, GrowthGoal, at1000 < FrameGoalMicroseconds ? "under" : "over", FrameGoalMicroseconds);
    if (!finite)
    {
        std::fprintf(stderr, "quillon-collision-bench: an actor's position stopped being finite\n");
        return 1;
    }
    return 0;
}
