// WalkingGround: the floor and the player's body of the player-binary tests
// whose Player walks, as ".geom" files made by the real quillon-geom tool in
// the current folder and added to a pack as "Models/floor.geom" and
// "Models/hero.geom".
#pragma once

#include "Engine/PlayerProcess.h"
#include "Foundation/FileTestFolder.h"
#include "PackTool/PackWriter.h"

#include <cstdlib>
#include <string>

namespace velmar::test
{

// A floor of two triangles, facing up, 2000 units on a side.
inline const char* const FloorGeometry = R"(
Vertex -1000 0 -1000
Vertex -1000 0 1000
Vertex 1000 0 1000
Vertex 1000 0 -1000
Triangle 0 1 2
Triangle 0 2 3
)";

// The player's body: a cylinder 80 high, 15 wide.
inline const char* const BodyGeometry = "Cylinder 0 0 0 0 80 0 15\n";

// Makes both files and adds them to pack; false when the tool fails.
inline bool AddWalkingGround(PackWriter& pack)
{
    WriteTextFile("floor.txt", FloorGeometry);
    WriteTextFile("hero.txt", BodyGeometry);
    for (const char* name : {"floor", "hero"})
    {
        const std::string command = "'" + ToolPath("quillon-geom") + "' " + name + ".txt " + name + ".geom";
        if (std::system(command.c_str()) != 0)
        {
            return false;
        }
        pack.Add(std::string("Models/") + name + ".geom", ReadBytes(std::string(name) + ".geom"), FileTime);
    }
    return true;
}

} // namespace velmar::test
