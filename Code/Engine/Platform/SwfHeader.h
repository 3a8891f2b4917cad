// SwfHeader: what a Flash movie's file header says about the movie.
//
// A movie begins with a signature ("FWS" plain, "CWS" zlib-compressed from
// byte 8 on, "ZWS" LZMA-compressed), a version byte and the 32-bit length of
// the whole movie uncompressed; then, compressed or not, the frame rectangle
// (a bit-packed RECT in twips, 20 to a pixel), the frame rate (8.8 fixed
// point) and the frame count (16 bits). All numbers are little-endian.
//
// Read decodes only those fields, inflating no more of a compressed movie
// than they need, and checks every length against the data it has. LZMA
// movies are recognised and refused: the player has no LZMA decoder.
//
//     SwfHeader header;
//     SwfHeader::Status status = SwfHeader::Read(bytes, size, header);
//     if (status == SwfHeader::Status::Ok) ... header.frameCount
#pragma once

#include <cstddef>
#include <cstdint>

class SwfHeader
{
public:
    enum class Status
    {
        Ok,
        NotAMovie,        // no known signature
        Truncated,        // the data ends inside the header
        Lzma,             // an LZMA-compressed movie: refused
        CompressionError, // the zlib stream is damaged
    };

    enum class Compression
    {
        None,
        Zlib,
        Lzma,
    };

    static Status Read(const uint8_t* data, size_t size, SwfHeader& header);
    // A short English text for the status, for log lines.
    static const char* GetStatusText(Status status);

    Compression compression = Compression::None;
    uint8_t version = 0;
    uint32_t fileLength = 0;
    // The frame rectangle in twips.
    int32_t xMin = 0;
    int32_t xMax = 0;
    int32_t yMin = 0;
    int32_t yMax = 0;
    float frameRate = 0.0f;
    uint16_t frameCount = 0;

    // The frame size in pixels (twips / 20, truncated).
    int32_t GetWidth() const { return (xMax - xMin) / 20; }
    int32_t GetHeight() const { return (yMax - yMin) / 20; }
};
