// The quillon-geom tool, run as built: descriptions of a mesh and of a
// cylinder become files the engine loads, and bad descriptions are refused
// with the line that is wrong.
#include "World/CollisionCylinder.h"
#include "World/CollisionGeometryContainer.h"
#include "World/CollisionMesh.h"

#include "Foundation/FileTestFolder.h"
#include "Foundation/MathTestUtil.h"
#include "Foundation/PCFileManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace velmar
{
namespace
{

using test::Near;
using test::WriteTextFile;

// A description is written to a text file, the tool is run on it as a separate process through the
// shell, and its exit code and text are checked. After a success the result is loaded by name
// through the container, which proves that the engine reads what the tool wrote. After a refusal
// no result file may exist. Paths are relative, so the tests and the tool they start share one
// working folder.
class GeomToolTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the test folder already exists when the
    // subfolder is made.
    GeomToolTest() { std::filesystem::create_directories("Models"); }

    // Runs the tool; its standard error, and its exit code through status.
    static std::string Run(const std::string& arguments, int& status)
    {
        // Tools and tests share one output folder: without the variable the
        // test binary's own folder serves.
        const char* bin = std::getenv("QUILLON_BIN");
        // The link names the running test binary. A binary at /out/bin/tests gives /out/bin, where
        // the tool is then looked for.
        const std::string folderOfTools =
            bin != nullptr ? std::string(bin)
                           : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        // The pipe carries standard output only, so standard error is merged into it to catch the
        // messages. The shell splits the arguments at spaces into source and target.
        const std::string command = folderOfTools + "/quillon-geom " + arguments + " 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
        {
            status = -1;
            return output;
        }
        char chunk[256];
        // A read of zero bytes ends the loop. The last chunk is usually shorter than the buffer,
        // so only the bytes actually read are appended.
        while (size_t n = std::fread(chunk, 1, sizeof(chunk), pipe))
            output.append(chunk, n);
        // Closing waits for the tool to end and returns a wait status, not the exit code; an exit
        // code of 1 usually arrives as 256. A tool ended by a signal has no exit code and is
        // reported as -1, which matches none of the expected values.
        const int raw = pclose(pipe);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return output;
    }

    test::FileTestFolder folder;
    PCFileManager files;
    CollisionGeometryContainer container;
};

TEST_F(GeomToolTest, MeshDescriptionBecomesAMeshTheEngineLoads)
{
    // The text mixes upper and lower case, a comment and both kinds of line end, and all of it has
    // to be accepted. Triangles refer to vertices by their order, counted from 0.
    WriteTextFile("ramp.txt", "// a floor and a ramp\r\n"
                              "Vertex -50 0 -50\n"
                              "Vertex -50 0 50\n"
                              "VERTEX 50 0 50\n"
                              "vertex 50 0 -50\n"
                              "Vertex 50 25 0\n"
                              "Triangle 0 1 2\n"
                              "Triangle 0 2 3\n"
                              "Triangle 3 2 4\n"
                              "Depth 3\n");
    int status = -1;
    const std::string output = Run("ramp.txt Models/Ramp.geom", status);
    ASSERT_EQ(status, 0) << output;

    auto* mesh = static_cast<CollisionMesh*>(container.Acquire("Ramp"));
    ASSERT_NE(mesh, nullptr);
    // The kind is checked before anything specific to a mesh is called, because the cast above
    // does not check it.
    ASSERT_EQ(mesh->GetShapeKind(), CollisionGeometry::ShapeMesh);
    EXPECT_EQ(mesh->GetTree()->GetTriangles().size(), 3u);
    EXPECT_TRUE(Near(mesh->GetBounds().min, Vector3(-50, 0, -50)));
    EXPECT_TRUE(Near(mesh->GetBounds().max, Vector3(50, 25, 50)));

    // Straight down onto the floor.
    std::vector<CollisionHit> hits;
    // The segment falls from y 10 to y -10 and meets the floor at 0. x -20 and z 10 lie off the
    // diagonal shared by the two floor triangles, so exactly one of them is hit.
    mesh->IntersectSegment(LineSegment(Vector3(-20, 10, 10), Vector3(-20, -10, 10)), hits, false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(Near(hits[0].point, Vector3(-20, 0, 10)));
}

TEST_F(GeomToolTest, CylinderDescriptionBecomesACylinderTheEngineLoads)
{
    WriteTextFile("actor.txt", "Cylinder 0 0 0  0 180 0  20\n");
    int status = -1;
    const std::string output = Run("actor.txt Models/Actor.geom", status);
    ASSERT_EQ(status, 0) << output;
    // The exact size is fixed here, so a change in what the tool writes is noticed even if the
    // loader would still accept it.
    EXPECT_EQ(std::filesystem::file_size("Models/Actor.geom"), 60u);

    // The name has a different extension from the file, and the geometry is still found.
    CollisionGeometry* geometry = container.Acquire("Actor.x");
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->GetShapeKind(), CollisionGeometry::ShapeCylinder);
    EXPECT_FLOAT_EQ(static_cast<CollisionCylinder*>(geometry)->GetCylinder().radius, 20.0f);
    // The top stays at 180, so the radius of 20 widens the box in x and z only.
    EXPECT_TRUE(Near(geometry->GetBounds().max, Vector3(20, 180, 20)));
}

TEST_F(GeomToolTest, BadDescriptionsAreRefusedWithTheirLine)
{
    // Messages are searched for within the output. In the first row index 3 is refused because
    // three vertices allow only 0 to 2, and the last but one names no line because the whole
    // description lacks a shape.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"Vertex 0 0 0\nVertex 1 0 0\nVertex 0 0 1\nTriangle 0 1 3\n",
         "bad.txt line 4: Triangle takes three numbers"},
        {"Vertex 0 0\n", "bad.txt line 1: Vertex takes three numbers"},
        {"Vertex 0 0 0\nVertex 1 0 0\nVertex 0 0 1\nTriangle 0 1 1.5\n", "line 4: Triangle"},
        {"Cylinder 0 0 0 0 10 0 -1\n", "line 1: a cylinder needs a length and a radius above 0"},
        {"Sphere 0 0 0 5\n", "line 1: unknown statement Sphere"},
        {"Vertex 0 0 0\n", "no Triangle and no Cylinder"},
        {"Depth 40\n", "line 1: Depth takes a whole number from 0 to 16"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        WriteTextFile("bad.txt", c.text);
        int status = -1;
        const std::string output = Run("bad.txt Models/Bad.geom", status);
        EXPECT_EQ(status, 1);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        // The rows share one target name, so a file left behind by one refusal would also fail the
        // rows after it.
        EXPECT_FALSE(std::filesystem::exists("Models/Bad.geom"));
    }
    int status = -1;
    // A source that does not exist and a call without arguments must both end with exit code 1 as
    // well.
    Run("missing.txt Models/Bad.geom", status);
    EXPECT_EQ(status, 1);
    Run("", status);
    EXPECT_EQ(status, 1);
}

} // namespace
} // namespace velmar
