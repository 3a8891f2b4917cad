// quillon-anim: builds skinned ".model" files, ".anim" clips and ".vertanim"
// vertex animations from a text description.
//
//   quillon-anim DESCRIPTION.txt OUTPUT-FOLDER
//
// The description's format is in AnimBuilder.h; in short:
//
//   Model NAME                                  Models/NAME.model
//     Material NAME
//     Bone NAME PARENT|- x y z [ax ay az degrees]
//     Vertex x y z nx ny nz u v [BONE WEIGHT]...
//     Triangle a b c
//   Clip NAME                                   Animations/NAME.anim
//     LoopFrame
//     Frame TIME
//     Key BONE x y z [ax ay az degrees]
//   VertexAnimation NAME                        NAME.vertanim
//     End Clamp|Loop|PingPong
//     Mesh NAME                                 Models/NAME.model
//     Material NAME
//     Frame TIME
//     Vertex x y z nx ny nz u v
//     Triangle a b c
//
// Every file goes under the output folder, which is made when missing.
// Nothing is written unless the whole description is sound. Exits with 0 on
// success, 1 with a message on standard error otherwise (for bad input:
// "quillon-anim: DESCRIPTION.txt line N: what is wrong").
#include "AnimTool/AnimBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

namespace
{

int Usage()
{
    std::fprintf(stderr,
                 "usage: quillon-anim DESCRIPTION.txt OUTPUT-FOLDER\n"
                 "  sections: Model NAME (Material, Bone, Vertex, Triangle),\n"
                 "            Clip NAME (LoopFrame, Frame, Key),\n"
                 "            VertexAnimation NAME (End, Mesh, Material, Frame, Vertex, Triangle)\n");
    return 1;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "quillon-anim: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const std::string input = argv[1];
    const std::filesystem::path output = argv[2];

    std::ifstream in(input, std::ios::binary);
    if (!in)
        return Fail("couldn't read " + input);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    velmar::anim::Description description;
    std::string error;
    if (!velmar::anim::ReadDescription(text, description, error))
        return Fail(input + " " + error);

    const std::vector<velmar::anim::OutputFile> files = velmar::anim::BuildFiles(description);
    if (files.empty())
        return Fail(input + ": no Model, Clip or VertexAnimation");
    std::set<std::string> paths;
    for (const velmar::anim::OutputFile& file : files)
    {
        if (!paths.insert(file.path).second)
            return Fail(input + ": two sections write " + file.path);
    }

    for (const velmar::anim::OutputFile& file : files)
    {
        const std::filesystem::path path = output / file.path;
        std::error_code failure;
        std::filesystem::create_directories(path.parent_path(), failure);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.image.data()), static_cast<std::streamsize>(file.image.size()));
        out.close();
        if (!out)
            return Fail("couldn't write " + path.string());
    }
    return 0;
}
