// quillon-geom: builds ".geom" collision geometry files from text.
//
//   quillon-geom DESCRIPTION.txt OUT.geom
//
// The description is a definition file (one statement a line, "//" starts a
// comment, keywords in any case) holding either a mesh:
//
//   Vertex x y z         a corner; vertices are numbered from 0 in order
//   Triangle a b c       three vertex numbers
//   Depth n              optional: the octree's depth limit (0 to 16, default 4)
//
// or one cylinder, for an actor:
//
//   Cylinder sx sy sz ex ey ez radius    base centre, top centre, radius
//
// A mesh's triangles go into an octree over the box of its vertices by the
// engine's own insertion rule, and the file is written by the engine's own
// writer, so what the player loads is exactly what was built here.
//
// Exits with 0 on success, 1 with a message on standard error otherwise.
#include "World/Cylinder.h"
#include "World/GeomFile.h"
#include "World/TriangleOctree.h"

#include "Foundation/AABB.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using velmar::ScriptNode;

constexpr int DefaultDepth = 4;
constexpr int MaxDepth = 16;

int Usage()
{
    std::fprintf(stderr, "usage: quillon-geom DESCRIPTION.txt OUT.geom\n");
    return 1;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "quillon-geom: %s\n", message.c_str());
    return 1;
}

std::string At(const char* path, const ScriptNode& node)
{
    return std::string(path) + " line " + std::to_string(node.GetLine() + 1) + ": ";
}

// Token i is a whole number from 0 to limit - 1.
bool GetIndex(const ScriptNode& node, int i, double limit, uint32_t& value)
{
    if (!node.IsNumber(i))
        return false;
    const double number = node.GetToken(i)->value;
    if (number < 0.0 || number >= limit || std::floor(number) != number)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& image)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    return static_cast<bool>(out);
}

struct Description
{
    std::vector<velmar::Vector3> vertices;
    std::vector<uint32_t> corners;
    int depth = DefaultDepth;
    bool hasCylinder = false;
    velmar::Vector3 start;
    velmar::Vector3 end;
    float radius = 0.0f;
};

// Reads the statements into the description; an error message, or empty.
std::string ReadDescription(const char* path, const ScriptNode* first, Description& description)
{
    for (const ScriptNode* node = first; node != nullptr; node = node->GetNextSibling())
    {
        if (node->GetFirstChild() != nullptr)
            return At(path, *node) + "statements take no block";
        const int tokens = node->GetTokenCount();
        if (node->IsKeyword(0, "Vertex"))
        {
            if (tokens != 4 || !node->AreNumbers(1, 3))
                return At(path, *node) + "Vertex takes three numbers";
            description.vertices.push_back(node->GetVector3(1));
        }
        else if (node->IsKeyword(0, "Triangle"))
        {
            uint32_t a = 0;
            uint32_t b = 0;
            uint32_t c = 0;
            const double limit = static_cast<double>(description.vertices.size());
            if (tokens != 4 || !GetIndex(*node, 1, limit, a) || !GetIndex(*node, 2, limit, b) ||
                !GetIndex(*node, 3, limit, c))
                return At(path, *node) + "Triangle takes three numbers of vertices given before it";
            description.corners.insert(description.corners.end(), {a, b, c});
        }
        else if (node->IsKeyword(0, "Depth"))
        {
            uint32_t depth = 0;
            if (tokens != 2 || !GetIndex(*node, 1, MaxDepth + 1, depth))
                return At(path, *node) + "Depth takes a whole number from 0 to " + std::to_string(MaxDepth);
            description.depth = static_cast<int>(depth);
        }
        else if (node->IsKeyword(0, "Cylinder"))
        {
            if (description.hasCylinder)
                return At(path, *node) + "a file describes one cylinder";
            if (tokens != 8 || !node->AreNumbers(1, 7))
                return At(path, *node) + "Cylinder takes a start, an end and a radius (seven numbers)";
            description.hasCylinder = true;
            description.start = node->GetVector3(1);
            description.end = node->GetVector3(4);
            description.radius = node->GetFloat(7);
            if (!(description.radius > 0.0f) || description.start.DistanceSquared(description.end) == 0.0f)
                return At(path, *node) + "a cylinder needs a length and a radius above 0";
        }
        else
        {
            return At(path, *node) + "unknown statement " + node->GetText(0).GetText();
        }
    }
    if (description.hasCylinder && !description.vertices.empty())
        return std::string(path) + ": a file describes a cylinder or a mesh, not both";
    if (!description.hasCylinder && description.corners.empty())
        return std::string(path) + ": no Triangle and no Cylinder";
    return std::string();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const char* input = argv[1];
    const char* output = argv[2];

    // The parser reads through the engine's file manager: loose files only,
    // since no pack is mounted.
    velmar::PCFileManager files;
    velmar::ScriptParser parser;
    if (!parser.Load(input))
        return Fail(parser.GetErrorText().GetText());

    Description description;
    const std::string error = ReadDescription(input, parser.GetRoot(), description);
    if (!error.empty())
        return Fail(error);

    std::vector<uint8_t> image;
    if (description.hasCylinder)
    {
        velmar::Cylinder cylinder;
        cylinder.Set(description.start, description.end, description.radius);
        image = velmar::GeomFile::EncodeCylinder(cylinder);
    }
    else
    {
        velmar::TriangleOctree tree;
        for (const velmar::Vector3& vertex : description.vertices)
            tree.AddVertex(vertex);
        for (size_t i = 0; i < description.corners.size(); i += 3)
            tree.AddTriangle(description.corners[i], description.corners[i + 1], description.corners[i + 2]);
        velmar::AABB box;
        box.FromPoints(static_cast<int>(description.vertices.size()), description.vertices.data());
        tree.bounds.FromCorners(box.min, box.max);
        tree.InsertAll(description.depth);
        image = velmar::GeomFile::EncodeMesh(tree);
    }

    if (!WriteFile(output, image))
        return Fail(std::string("couldn't write ") + output);
    return 0;
}
