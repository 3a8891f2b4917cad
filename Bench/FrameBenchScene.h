// FrameBenchScene: the generated world that the frame benchmark draws twice,
// once through the engine and once through the bare OpenGL program.
//
// Both sides take every number from here, so they draw the same triangles
// with the same lights from the same camera: 20 models of 1,000 triangles
// (a lumpy ball, its upper half in one material and its lower half in the
// other), 2,000 entities on a grid each showing one of them turned by a
// whole number of quarter turns, 4 point lights, 200 billboards, and a camera
// that circles the grid over the frames. Nothing here includes the engine:
// the bare program must not depend on it, so the little matrix arithmetic
// both need is written out again below, in Direct3D's conventions (row
// vectors, left-handed, depth 0 to 1), which are the engine's too.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace framebench
{

constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 720;
constexpr int FrameCount = 300;
constexpr int ModelCount = 20;
constexpr int EntityCount = 2000;
constexpr int LightCount = 4;
constexpr int BillboardCount = 200;
constexpr int MaterialCount = 2;
constexpr int TextureSize = 128;

// The camera's lens: the engine camera's defaults.
constexpr float FieldOfView = 0.95993109f;
constexpr float NearDistance = 1.0f;
constexpr float FarDistance = 30000.0f;

// The scene's ambient light: the scene graph's own default.
constexpr float SceneAmbient = 0.5f;
constexpr uint32_t ClearColour = 0xFF203040;

struct Matrix
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Matrix Multiply(const Matrix& a, const Matrix& b);
Matrix LookAt(const float eye[3], const float target[3]);
Matrix Perspective(float fov, float aspect, float nearZ, float farZ);
// A turn about y by quarter turns, then the translation.
Matrix EntityMatrix(int quarterTurns, const float position[3]);

struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

struct Mesh
{
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    // Subset k draws triangles [firstTriangle[k], firstTriangle[k] + triangleCount[k])
    // over the vertices [firstVertex[k], firstVertex[k] + vertexCount[k]).
    std::array<uint32_t, MaterialCount> firstTriangle{};
    std::array<uint32_t, MaterialCount> triangleCount{};
    std::array<uint32_t, MaterialCount> firstVertex{};
    std::array<uint32_t, MaterialCount> vertexCount{};
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
};

Mesh MakeMesh(int model);

struct Placement
{
    int model = 0;
    int quarterTurns = 0;
    float position[3] = {0, 0, 0};
};

std::vector<Placement> MakePlacements();

struct PointLight
{
    float position[3];
    float colour[3];
    float range;
    float attenuation[3];
};

std::array<PointLight, LightCount> MakeLights();

struct Sprite
{
    float position[3];
    // Half the quad's side.
    float halfSize;
};

std::vector<Sprite> MakeBillboards();

// The two materials every model uses: lit, textured, with these colours.
struct MaterialLook
{
    float diffuse[3];
    float ambient[3];
};

constexpr std::array<MaterialLook, MaterialCount> Materials = {{
    {{0.9f, 0.85f, 0.8f}, {1.0f, 1.0f, 1.0f}},
    {{0.5f, 0.9f, 0.4f}, {0.8f, 1.0f, 0.8f}},
}};

// TextureSize x TextureSize texels as the bytes B, G, R, A, top row first:
// one texture per material, and index MaterialCount for the billboards.
std::vector<uint8_t> MakeTexture(int index);

// Where the camera stands and looks in a frame.
void CameraAt(int frame, float eye[3], float target[3]);

// The visibility test of the engine's scene: the box of the entity's model
// turned into the world, as a sphere around its centre, against the six
// planes of view x projection.
struct Frustum
{
    std::array<std::array<float, 4>, 6> planes{};
};

Frustum FrustumOf(const Matrix& viewProjection);
bool Visible(const Frustum& frustum, const Mesh& mesh, const Placement& placement);

} // namespace framebench
