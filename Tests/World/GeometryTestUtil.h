// Shared helpers of the geometry tests: a seeded generator that gives the
// same numbers on every platform, generated meshes, and small builders.
#pragma once

#include "World/CollisionTriangle.h"
#include "World/TriangleOctree.h"

#include "Foundation/AABB.h"
#include "Foundation/Vector3.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace velmar::test
{

// A 64-bit linear congruential generator: fixed seeds give fixed cases.
class SeededRandom
{
public:
    explicit SeededRandom(uint64_t seed) : state(seed * 2862933555777941757ull + 3037000493ull) {}

    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 32);
    }
    // Uniform in [low, high].
    float Uniform(float low, float high)
    {
        const double unit = static_cast<double>(Next()) / 4294967295.0;
        return static_cast<float>(low + (high - low) * unit);
    }
    Vector3 InBox(const Vector3& low, const Vector3& high)
    {
        return Vector3(Uniform(low.x, high.x), Uniform(low.y, high.y), Uniform(low.z, high.z));
    }

private:
    uint64_t state;
};

// A triangle whose corners are vertices[0..2] of its own small array.
struct LooseTriangle
{
    Vector3 vertices[3];
    CollisionTriangle triangle;

    LooseTriangle(const Vector3& a, const Vector3& b, const Vector3& c) : vertices{a, b, c}
    {
        triangle.SetVertices(vertices, 0, 1, 2);
    }
};

// A mesh of a bumpy ground grid (cell triangles of all sizes end up at every
// depth) plus scattered triangles of random size and slope, inside the box
// -size..size in x and z, -size/4..size/4 in y.
inline void GenerateMesh(TriangleOctree& tree, uint64_t seed, float size, int grid, int scattered)
{
    SeededRandom random(seed);
    tree.Clear();
    const float step = 2.0f * size / static_cast<float>(grid);
    for (int row = 0; row <= grid; ++row)
    {
        for (int column = 0; column <= grid; ++column)
        {
            const float x = -size + step * static_cast<float>(column);
            const float z = -size + step * static_cast<float>(row);
            tree.AddVertex(Vector3(x, random.Uniform(-size * 0.05f, size * 0.05f), z));
        }
    }
    const auto at = [grid](int row, int column) { return static_cast<uint32_t>(row * (grid + 1) + column); };
    for (int row = 0; row < grid; ++row)
    {
        for (int column = 0; column < grid; ++column)
        {
            tree.AddTriangle(at(row, column), at(row + 1, column), at(row, column + 1));
            tree.AddTriangle(at(row, column + 1), at(row + 1, column), at(row + 1, column + 1));
        }
    }
    for (int i = 0; i < scattered; ++i)
    {
        const Vector3 centre = random.InBox(Vector3(-size, -size / 4, -size), Vector3(size, size / 4, size));
        const float extent = random.Uniform(size * 0.005f, size * 0.3f);
        const Vector3 spread(extent, extent, extent);
        const uint32_t a = tree.AddVertex(centre + random.InBox(-spread, spread));
        const uint32_t b = tree.AddVertex(centre + random.InBox(-spread, spread));
        const uint32_t c = tree.AddVertex(centre + random.InBox(-spread, spread));
        tree.AddTriangle(a, b, c);
    }
    AABB box;
    box.FromPoints(static_cast<int>(tree.GetVertices().size()), tree.GetVertices().data());
    tree.bounds.FromCorners(box.min, box.max);
}

} // namespace velmar::test
