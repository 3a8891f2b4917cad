// FrameBenchScene: the generated world (see FrameBenchScene.h).
#include "FrameBenchScene.h"

#include <algorithm>
#include <cmath>

namespace framebench
{
namespace
{

// Builds the benchmark's world from constants and an index or frame number alone: meshes,
// placements, lights, sprites and texels come back by value and no state is kept between calls, so
// they can be asked for in any order and repeat exactly within a build. For a frame, CameraAt
// feeds LookAt, and its view multiplied by Perspective's matrix goes to FrustumOf. Visible then
// tests a placement and its model's mesh against those planes. Matrices act on row vectors
// throughout, so a product applies its left factor first.
constexpr int Slices = 25;
// 25 slices x 20 stacks x 2 triangles give a model's 1,000 triangles. The (25 + 1) x (20 + 1) =
// 546 vertices must stay within reach of 16-bit indices if these two grow.
constexpr int Stacks = 20;
constexpr int GridColumns = 50;
constexpr float GridSpacing = 16.0f;
constexpr float Pi = 3.14159265f;

void Subtract(const float a[3], const float b[3], float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(float v[3])
{
    const float length = std::sqrt(Dot(v, v));
    if (length > 0.0f)
        for (int k = 0; k < 3; ++k)
            v[k] /= length;
}

// A small fixed generator, so both sides and every run get the same world.
uint32_t Hash(uint32_t x)
{
    // Unsigned arithmetic wraps modulo 2^32, so the result is the same on any platform. Zero maps
    // to zero.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Uses the low 16 bits only; both 0 and 1 can be returned.
float Unit(uint32_t seed)
{
    return static_cast<float>(Hash(seed) & 0xFFFF) / 65535.0f;
}

} // namespace

// The sum goes into a local matrix, so the result may be assigned over either argument.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r * 4 + k] * b.m[k * 4 + c];
            out.m[r * 4 + c] = sum;
        }
    return out;
}

// The eye and target must differ, and the line between them must not be vertical: up x z would
// then be zero, Normalise would leave it so, and the view would collapse.
Matrix LookAt(const float eye[3], const float target[3])
{
    const float up[3] = {0, 1, 0};
    float z[3];
    Subtract(target, eye, z);
    Normalise(z);
    float x[3];
    Cross(up, z, x);
    Normalise(x);
    float y[3];
    // Needs no Normalise: z and x are already unit length and at right angles.
    Cross(z, x, y);
    Matrix view;
    view.m[0] = x[0];
    view.m[1] = y[0];
    view.m[2] = z[0];
    view.m[4] = x[1];
    view.m[5] = y[1];
    view.m[6] = z[1];
    view.m[8] = x[2];
    view.m[9] = y[2];
    view.m[10] = z[2];
    // The eye's own position must land on the origin, so the translation is the eye measured along
    // each camera axis, negated.
    view.m[12] = -Dot(x, eye);
    view.m[13] = -Dot(y, eye);
    view.m[14] = -Dot(z, eye);
    return view;
}

// Depth after the division by w (the view-space z) is 0 at nearZ and 1 at farZ: at z = farZ, row 2
// and row 3 sum to farZ, and w is farZ too. fov is the vertical angle, in radians.
Matrix Perspective(float fov, float aspect, float nearZ, float farZ)
{
    const float cotangent = std::cos(fov * 0.5f) / std::sin(fov * 0.5f);
    Matrix out;
    // A new Matrix is the identity, and its 1 in m[15] would otherwise be added to w.
    std::fill(std::begin(out.m), std::end(out.m), 0.0f);
    out.m[0] = cotangent / aspect;
    out.m[5] = cotangent;
    out.m[10] = farZ / (farZ - nearZ);
    out.m[11] = 1.0f;
    out.m[14] = -nearZ * farZ / (farZ - nearZ);
    return out;
}

// One turn takes (1, 0, 0) to about (0, 0, -1) and (0, 0, 1) to about (1, 0, 0). The elements not
// set here keep their identity values.
Matrix EntityMatrix(int quarterTurns, const float position[3])
{
    const float angle = static_cast<float>(quarterTurns) * (Pi / 2.0f);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix out;
    out.m[0] = c;
    out.m[2] = -s;
    out.m[8] = s;
    out.m[10] = c;
    out.m[12] = position[0];
    out.m[13] = position[1];
    out.m[14] = position[2];
    return out;
}

Mesh MakeMesh(int model)
{
    Mesh mesh;
    // The radius runs from 2.5 to 4.1 and the lump count from 2 to 5. As 5 and 4 share no factor,
    // the 20 models get 20 different pairs.
    const float radius = 2.5f + static_cast<float>(model % 5) * 0.4f;
    const float lumps = 2.0f + static_cast<float>(model % 4);
    for (int stack = 0; stack <= Stacks; ++stack)
    {
        const float phi = Pi * static_cast<float>(stack) / Stacks;
        // The last slice repeats the first one's positions with u = 2 instead of 0, so the texture
        // doesn't run backwards across the seam.
        for (int slice = 0; slice <= Slices; ++slice)
        {
            const float theta = 2.0f * Pi * static_cast<float>(slice) / Slices;
            // lumps is a whole number, so the surface closes at the seam; the sin(phi) factor
            // flattens the lumps at the poles, where all slices have to meet in one point.
            const float r = radius * (1.0f + 0.15f * std::sin(lumps * theta + static_cast<float>(model)) *
                                                 std::sin(phi) * std::cos(2.0f * phi));
            Vertex v{};
            // These are the normals of a plain sphere; the lumps change the shape but not the
            // shading normals.
            v.normal[0] = std::sin(phi) * std::cos(theta);
            v.normal[1] = std::cos(phi);
            v.normal[2] = std::sin(phi) * std::sin(theta);
            for (int k = 0; k < 3; ++k)
                v.position[k] = r * v.normal[k];
            // Lifts the ball so that its bottom pole rests at about y = 0, the height of the
            // placements.
            v.position[1] += radius;
            v.uv[0] = 2.0f * static_cast<float>(slice) / Slices;
            v.uv[1] = 2.0f * static_cast<float>(stack) / Stacks;
            mesh.vertices.push_back(v);
        }
    }
    // Each triangle wound clockwise seen from outside: Direct3D's front.
    const auto index = [](int stack, int slice) { return static_cast<uint16_t>(stack * (Slices + 1) + slice); };
    const float centre[3] = {0, radius, 0};
    for (int stack = 0; stack < Stacks; ++stack)
    {
        for (int slice = 0; slice < Slices; ++slice)
        {
            const uint16_t a = index(stack, slice);
            const uint16_t b = index(stack, slice + 1);
            const uint16_t c = index(stack + 1, slice + 1);
            const uint16_t d = index(stack + 1, slice);
            for (const std::array<uint16_t, 3>& triangle : {std::array<uint16_t, 3>{a, b, c},
                                                            std::array<uint16_t, 3>{a, c, d}})
            {
                const float* p0 = mesh.vertices[triangle[0]].position;
                const float* p1 = mesh.vertices[triangle[1]].position;
                const float* p2 = mesh.vertices[triangle[2]].position;
                float e1[3];
                float e2[3];
                float n[3];
                float out[3];
                Subtract(p1, p0, e1);
                Subtract(p2, p0, e2);
                Cross(e1, e2, n);
                Subtract(p0, centre, out);
                // The cross product points outwards when the order is already right; otherwise the
                // last two corners are swapped. At the poles two corners coincide, so one triangle
                // of the quad has practically no area and either order will do.
                const bool outward = Dot(n, out) >= 0.0f;
                mesh.indices.push_back(triangle[0]);
                mesh.indices.push_back(outward ? triangle[1] : triangle[2]);
                mesh.indices.push_back(outward ? triangle[2] : triangle[1]);
            }
        }
    }
    const uint32_t half = static_cast<uint32_t>(Stacks / 2);
    const uint32_t row = Slices + 1;
    // Triangles were pushed stack by stack from the top, so each half is one unbroken range: 0 to
    // 499 and 500 to 999.
    mesh.firstTriangle = {0, half * Slices * 2};
    mesh.triangleCount = {half * Slices * 2, (Stacks - half) * Slices * 2};
    // Both halves use the middle row of vertices, so the ranges overlap: 0 to 285 and 260 to 545.
    // The indices stay relative to the whole mesh, not to firstVertex.
    mesh.firstVertex = {0, half * row};
    mesh.vertexCount = {(half + 1) * row, (Stacks - half + 1) * row};
    for (int k = 0; k < 3; ++k)
    {
        // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
        mesh.boundsMin[k] = mesh.vertices[0].position[k];
        mesh.boundsMax[k] = mesh.vertices[0].position[k];
    }
    for (const Vertex& v : mesh.vertices)
        for (int k = 0; k < 3; ++k)
        {
            mesh.boundsMin[k] = std::min(mesh.boundsMin[k], v.position[k]);
            mesh.boundsMax[k] = std::max(mesh.boundsMax[k], v.position[k]);
        }
    return mesh;
}

std::vector<Placement> MakePlacements()
{
    std::vector<Placement> placements(EntityCount);
    for (int i = 0; i < EntityCount; ++i)
    {
        Placement& p = placements[static_cast<size_t>(i)];
        p.model = i % ModelCount;
        p.quarterTurns = static_cast<int>(Hash(static_cast<uint32_t>(i) * 3u + 1u) % 4u);
        // Columns lie 16 apart from x = -400 to 384, each entity shifted by up to 3 either way.
        // Entity 0 hashes to 0 and so gets the full -3.
        p.position[0] = (static_cast<float>(i % GridColumns) - GridColumns / 2.0f) * GridSpacing +
                        (Unit(static_cast<uint32_t>(i) * 7u) - 0.5f) * 6.0f;
        p.position[1] = 0.0f;
        // i / GridColumns is a whole-number division giving the row, 0 to 39; rows run from z =
        // -320 to 304 before the shift.
        p.position[2] = (static_cast<float>(i / GridColumns) - (EntityCount / GridColumns) / 2.0f) * GridSpacing +
                        (Unit(static_cast<uint32_t>(i) * 11u) - 0.5f) * 6.0f;
    }
    return placements;
}

std::array<PointLight, LightCount> MakeLights()
{
    return {{
        {{-200, 40, -160}, {1.0f, 0.8f, 0.6f}, 320.0f, {1.0f, 0.004f, 0.0f}},
        {{200, 40, -160}, {0.6f, 0.7f, 1.0f}, 320.0f, {1.0f, 0.004f, 0.0f}},
        {{-200, 40, 160}, {0.7f, 1.0f, 0.7f}, 320.0f, {1.0f, 0.004f, 0.0f}},
        {{200, 40, 160}, {1.0f, 0.6f, 0.9f}, 320.0f, {1.0f, 0.004f, 0.0f}},
    }};
}

std::vector<Sprite> MakeBillboards()
{
    // Over every tenth entity, a little above its top.
    const std::vector<Placement> placements = MakePlacements();
    std::vector<Sprite> sprites(BillboardCount);
    for (int i = 0; i < BillboardCount; ++i)
    {
        // The stride is 2000 / 200 = 10. MakePlacements gives the same list on each call, so the
        // sprites line up with entities placed from another call.
        const Placement& p = placements[static_cast<size_t>(i) * (EntityCount / BillboardCount)];
        sprites[static_cast<size_t>(i)] = {{p.position[0], 12.0f, p.position[2]}, 3.0f};
    }
    return sprites;
}

std::vector<uint8_t> MakeTexture(int index)
{
    std::vector<uint8_t> texels(static_cast<size_t>(TextureSize) * TextureSize * 4);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x)
        {
            uint8_t* t = &texels[(static_cast<size_t>(y) * TextureSize + static_cast<size_t>(x)) * 4];
            // A texture has 16,384 texels, fewer than the 65,536 between indices, so no two
            // textures share a seed. The noise is 0 to 63.
            const uint32_t noise = Hash(static_cast<uint32_t>(index * 65536 + y * TextureSize + x)) & 0x3F;
            if (index == MaterialCount)
            {
                // A soft round flare, black at its edge for the additive blend.
                const float dx = (static_cast<float>(x) + 0.5f) / TextureSize * 2.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / TextureSize * 2.0f - 1.0f;
                // The corners lie further than 1 from the middle, so the glow is clamped there
                // before it is squared.
                const float glow = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                const auto level = static_cast<uint8_t>(glow * glow * 255.0f);
                t[0] = static_cast<uint8_t>(level / 2);
                t[1] = static_cast<uint8_t>(level * 3 / 4);
                t[2] = level;
                t[3] = 0xFF;
                continue;
            }
            const bool check = ((x / 16) + (y / 16)) % 2 == 0;
            const uint32_t base = (check ? 200u : 140u) + noise;
            // base can reach 200 + 63 = 263, which would wrap to a dark value in a byte without
            // the clamp.
            t[0] = static_cast<uint8_t>(std::min(255u, index == 0 ? base * 3 / 4 : base / 2));
            t[1] = static_cast<uint8_t>(std::min(255u, index == 0 ? base * 7 / 8 : base));
            t[2] = static_cast<uint8_t>(std::min(255u, index == 0 ? base : base * 2 / 3));
            t[3] = 0xFF;
        }
    return texels;
}

void CameraAt(int frame, float eye[3], float target[3])
{
    // Over the middle of the grid, looking down and outwards so that the
    // horizon is out of view, turning through half a circle over the run:
    // about a sixth of the entities are in view.
    const float angle = 0.3f + Pi * static_cast<float>(frame) / FrameCount;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Eye and target lie on opposite sides of the origin, 60 apart on the ground and 60 in height,
    // so the view is pitched 45 degrees down and is never vertical, as LookAt requires.
    eye[0] = -30.0f * c;
    eye[1] = 60.0f;
    eye[2] = -30.0f * s;
    target[0] = 30.0f * c;
    target[1] = 0.0f;
    target[2] = 30.0f * s;
}

Frustum FrustumOf(const Matrix& m)
{
    // Column j of the matrix, as a plane.
    const auto column = [&m](int j) {
        return std::array<float, 4>{m.m[0 + j], m.m[4 + j], m.m[8 + j], m.m[12 + j]};
    };
    const auto combine = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float sign) {
        return std::array<float, 4>{a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2], a[3] + sign * b[3]};
    };
    const std::array<float, 4> c1 = column(0);
    const std::array<float, 4> c2 = column(1);
    const std::array<float, 4> c3 = column(2);
    const std::array<float, 4> c4 = column(3);
    Frustum frustum;
    // A clip coordinate is the point times a column, so -w <= x becomes c4 + c1 >= 0. The order is
    // left, right, top, bottom, near, far, with the inside positive. Near is c3 alone because
    // depth starts at 0, not at -w.
    frustum.planes = {combine(c4, c1, 1), combine(c4, c1, -1), combine(c4, c2, -1),
                      combine(c4, c2, 1), c3,                  combine(c4, c3, -1)};
    for (std::array<float, 4>& plane : frustum.planes)
    {
        // With unit normals a plane gives a distance in world units, which Visible compares with a
        // radius.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length > 0.0f)
            for (float& value : plane)
                value /= length;
    }
    return frustum;
}

// The mesh must be the one placement.model stands for; the index isn't checked here.
bool Visible(const Frustum& frustum, const Mesh& mesh, const Placement& placement)
{
    const Matrix world = EntityMatrix(placement.quarterTurns, placement.position);
    float low[3] = {1e30f, 1e30f, 1e30f};
    float high[3] = {-1e30f, -1e30f, -1e30f};
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of corner choose minimum or maximum on x, y and z, which covers the eight
        // corners.
        const float p[3] = {(corner & 1) != 0 ? mesh.boundsMax[0] : mesh.boundsMin[0],
                            (corner & 2) != 0 ? mesh.boundsMax[1] : mesh.boundsMin[1],
                            (corner & 4) != 0 ? mesh.boundsMax[2] : mesh.boundsMin[2]};
        for (int k = 0; k < 3; ++k)
        {
            const float w = p[0] * world.m[k] + p[1] * world.m[4 + k] + p[2] * world.m[8 + k] + world.m[12 + k];
            low[k] = std::min(low[k], w);
            high[k] = std::max(high[k], w);
        }
    }
    float centre[3];
    float half[3];
    for (int k = 0; k < 3; ++k)
    {
        centre[k] = (low[k] + high[k]) / 2.0f;
        half[k] = high[k] - centre[k];
    }
    const float radius = std::sqrt(Dot(half, half));
    for (const std::array<float, 4>& plane : frustum.planes)
    {
        // Rejects only a sphere wholly behind one plane. One outside near a frustum edge may pass
        // all six tests, so the answer errs towards drawing.
        if (plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3] < -radius)
            return false;
    }
    return true;
}

} // namespace framebench
