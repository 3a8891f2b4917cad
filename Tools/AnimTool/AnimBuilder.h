// AnimBuilder: the animation content tool's reader of text descriptions and
// its writers of ".model" (with bones), ".anim" and ".vertanim" file images.
//
// A description is plain text, one statement a line; "#" or "//" starts a
// comment, keywords are in any letter case, numbers are decimal. It holds any
// number of sections, each begun by one of three statements:
//
//   Model NAME                 writes "Models/NAME.model"
//     Material NAME            the material of its one subset (default: the
//                              model's name)
//     Bone NAME PARENT x y z [ax ay az degrees]
//                              a bone of the bone table; PARENT is a bone
//                              given before it, or "-" for the root (the
//                              first bone, and only it). The bind pose in
//                              model space: turned by degrees about the axis,
//                              then placed at x y z
//     Vertex x y z nx ny nz u v [BONE WEIGHT]...
//                              position, normal, texture coordinate and, in a
//                              model with bones, one to four influences
//                              (weights above 0, written as given: they
//                              should sum to 1)
//     Triangle a b c           three vertex numbers (from 0, in order)
//
//   Clip NAME                  writes "Animations/NAME.anim"
//     LoopFrame                its last frame repeats its first
//     Frame TIME               a key frame, in seconds, later than the last
//     Key BONE x y z [ax ay az degrees]
//                              the bone's pose relative to its parent in the
//                              frame before it. The first frame's keys name
//                              the clip's tracks; every frame keys each once
//
//   VertexAnimation NAME       writes "NAME.vertanim"
//     End Clamp|Loop|PingPong  what happens after the last frame (Clamp)
//     Frame TIME               a key frame, in seconds, later than the last
//     Vertex x y z nx ny nz u v
//                              the frame's vertices, as many in every frame
//     Mesh NAME                also writes "Models/NAME.model", the mesh the
//                              animation plays on: the first frame's
//                              vertices and the section's Triangle lines
//     Material NAME, Triangle a b c   as in a model, for the mesh
//
// Every vertex holds a position, a normal and one texture coordinate: the
// one vertex format the engine skins, and the vertex-animation layout of the
// same bits, so a ".vertanim" plays on the mesh written with it. NAMEs are
// relative paths of letters, digits, "_", "-", "." and "/", with no empty,
// "." or ".." part, so every file lands inside the output folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmar::anim
{

struct Vertex
{
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 1};
    float textureCoordinate[2] = {0, 0};
    uint8_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {0, 0, 0, 0};
    uint32_t influences = 0;
};

// A rotation as a unit quaternion (w, x, y, z) and a position.
struct Pose
{
    float rotation[4] = {1, 0, 0, 0};
    float position[3] = {0, 0, 0};
};

struct Bone
{
    std::string name;
    int32_t parent = -1;
    Pose bind;
};

struct ModelDescription
{
    std::string name;
    std::string material;
    std::vector<Bone> bones;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

struct ClipDescription
{
    struct Frame
    {
        float time = 0.0f;
        std::vector<Pose> keys; // by track
        std::vector<bool> keyed;
    };
    std::string name;
    bool loopFrame = false;
    std::vector<std::string> tracks;
    std::vector<Frame> frames;
};

struct VertexAnimationDescription
{
    struct Frame
    {
        float time = 0.0f;
        std::vector<Vertex> vertices;
    };
    std::string name;
    uint32_t endMode = 0;
    std::vector<Frame> frames;
    bool hasMesh = false;
    ModelDescription mesh; // its vertices are the first frame's
};

struct Description
{
    std::vector<ModelDescription> models;
    std::vector<ClipDescription> clips;
    std::vector<VertexAnimationDescription> animations;
};

// Reads a description; on failure false, with "line N: what is wrong" in
// error (for a section left incomplete, N is the line that began it).
bool ReadDescription(const std::string& text, Description& description, std::string& error);

// The file images, in the engine's formats.
std::vector<uint8_t> WriteModel(const ModelDescription& model);
std::vector<uint8_t> WriteClip(const ClipDescription& clip);
std::vector<uint8_t> WriteVertexAnimation(const VertexAnimationDescription& animation);

// Every file a description makes: its path inside the output folder and its
// image.
struct OutputFile
{
    std::string path;
    std::vector<uint8_t> image;
};
std::vector<OutputFile> BuildFiles(const Description& description);

} // namespace velmar::anim
