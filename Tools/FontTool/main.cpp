// quillon-font: makes a bitmap font for the player from an outline font.
//
//   quillon-font FACE.ttf PIXELS NAME OUTDIR
//
// Renders the Latin-1 characters of FACE at PIXELS pixels with FreeType and
// writes the two files the player loads for the font NAME:
//   OUTDIR/Fonts/NAME.font   glyph records and character table
//   OUTDIR/Fonts/NAME.dds    their texture, DXT5, one level
// The folder OUTDIR/Fonts is made when missing. Pack OUTDIR (quillon-pak
// create) to put the font where the player finds it.
//
// Exits with 0 on success, 1 with a message on standard error otherwise.
#include "FontTool/Dxt5Encoder.h"
#include "FontTool/FontBuilder.h"

#include "Graphics/FontFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: quillon-font FACE.ttf PIXELS NAME OUTDIR\n");
    return 1;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "quillon-font: %s\n", message.c_str());
    return 1;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        return Usage();
    }
    char* end = nullptr;
    const long pixels = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != 0 || pixels < 1 || pixels > 256)
    {
        return Fail(std::string("the pixel size must be a whole number from 1 to 256, not ") + argv[2]);
    }
    const std::string name = argv[3];
    // The name becomes a file name inside OUTDIR/Fonts and nothing else.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
    {
        return Fail("the font name must be a plain file name");
    }

    velmar::FontBuilder builder;
    std::string error;
    if (!builder.Build(argv[1], static_cast<int>(pixels), error))
    {
        return Fail(error);
    }
    const std::vector<uint8_t> font = velmar::FontFile::Write(builder.GetFont());
    const std::vector<uint8_t> texture =
        velmar::Dxt5Encoder::WriteDDS(builder.GetImage(), velmar::FontBuilder::ImageWidth, builder.GetImageHeight());

    const std::filesystem::path folder = std::filesystem::path(argv[4]) / "Fonts";
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made)
    {
        return Fail("cannot make " + folder.string() + ": " + made.message());
    }
    if (!WriteFile(folder / (name + ".font"), font))
    {
        return Fail("cannot write " + (folder / (name + ".font")).string());
    }
    if (!WriteFile(folder / (name + ".dds"), texture))
    {
        return Fail("cannot write " + (folder / (name + ".dds")).string());
    }
    return 0;
}
