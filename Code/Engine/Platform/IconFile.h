// IconFile: a reader of Windows ".ico" files, and the decoded icon image.
//
// The settings bigIcon and smallIcon name icon files for the main window. A
// file holds a directory of images; Decode takes the one nearest the wanted
// size (the deeper colour breaking ties) among those it can read: device-
// independent bitmaps of 1, 4, 8, 24 or 32 bits per pixel with their AND
// mask. PNG-compressed entries are refused. Every count, size and offset is
// checked against the data before it is used, so a damaged file gives an
// error text, never a read outside the data.
//
// Load reads a loose file (the packs are not consulted), after the player's
// path policy (PCFileManager::IsPathAllowed): a name from the settings cannot
// reach outside the player's folder. Its failures are logged.
//
//     IconImage image;
//     if (IconFile::Load("Icons/big.ico", 32, image)) ... image.rgba
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar
{

// Straight (not premultiplied) RGBA bytes, top row first.
struct IconImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

class IconFile
{
public:
    // Largest file Load reads: far above any real icon file.
    static constexpr size_t MaxFileSize = 16u << 20;

    // False with the reason in error when no image can be read.
    static bool Decode(const uint8_t* data, size_t size, int wantedSize, IconImage& image, std::string& error);

    // Reads and decodes a loose file; false (logged) when it cannot.
    static bool Load(const char* path, int wantedSize, IconImage& image);
};

} // namespace velmar
