// The movie header reader: plain and zlib-compressed movies give their frame
// size, rate and count; LZMA movies are refused; cut or damaged headers are
// reported, never read past.
#include "Platform/SwfHeader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// The body after the 8-byte signature: RECT (16-bit fields), rate, count,
// and some tag bytes after it.
Bytes MovieBody(int32_t width, int32_t height, uint8_t rateWhole, uint8_t rateFraction, uint16_t frames)
{
    // The RECT fields run x-min, x-max, y-min, y-max in twentieths of a pixel, so a width of 550
    // is stored as 11000. The fields are signed 16-bit values: a side above 1638 pixels would set
    // the sign bit and read as negative.
    const int32_t fields[4] = {0, width * 20, 0, height * 20};
    const unsigned bits = 16;
    std::vector<bool> stream;
    // The first five bits give the width of each field. With the four fields that makes 5 + 4 * 16
    // = 69 bits, which round up to 9 bytes with three zero bits of padding.
    for (int i = 4; i >= 0; --i)
    {
        stream.push_back(((bits >> i) & 1) != 0);
    }
    for (int32_t field : fields)
    {
        for (int i = static_cast<int>(bits) - 1; i >= 0; --i)
        {
            stream.push_back(((static_cast<uint32_t>(field) >> i) & 1) != 0);
        }
    }
    Bytes body((stream.size() + 7) / 8, 0);
    for (size_t i = 0; i < stream.size(); ++i)
    {
        if (stream[i])
        {
            // Bits are packed from the top of each byte down, so stream bit 0 becomes 0x80 of byte
            // 0 and bit 9 becomes 0x40 of byte 1.
            body[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
    }
    // The rate is 8.8 fixed point in little-endian order, so the fraction goes first: 128 then 24
    // means 24.5.
    body.push_back(rateFraction);
    body.push_back(rateWhole);
    body.push_back(static_cast<uint8_t>(frames));
    body.push_back(static_cast<uint8_t>(frames >> 8));
    for (int i = 0; i < 40; ++i)
    {
        body.push_back(static_cast<uint8_t>(i * 7));
    }
    return body;
}

// The length field counts the uncompressed movie, signature included, even when the body is
// packed. A full MovieBody has 9 + 4 + 40 = 53 bytes and so gives 61.
Bytes Movie(char signature, const Bytes& body, bool compress)
{
    Bytes out = {static_cast<uint8_t>(signature), 'W', 'S', 10};
    const uint32_t length = static_cast<uint32_t>(8 + body.size());
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    }
    if (!compress)
    {
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    // compressBound gives the worst case; compress2 then lowers packedSize to the bytes really
    // written, and only those are appended.
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    Bytes packed(packedSize);
    EXPECT_EQ(compress2(packed.data(), &packedSize, body.data(), static_cast<uLong>(body.size()), 9), Z_OK);
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
    return out;
}

SwfHeader::Status Read(const Bytes& bytes, SwfHeader& header)
{
    return SwfHeader::Read(bytes.data(), bytes.size(), header);
}

TEST(SwfHeader, PlainMovieGivesSizeRateAndFrameCount)
{
    const Bytes movie = Movie('F', MovieBody(550, 400, 24, 128, 300), false);
    SwfHeader header;
    ASSERT_EQ(Read(movie, header), SwfHeader::Status::Ok);
    EXPECT_EQ(header.compression, SwfHeader::Compression::None);
    EXPECT_EQ(header.version, 10);
    EXPECT_EQ(header.fileLength, movie.size());
    EXPECT_EQ(header.GetWidth(), 550);
    EXPECT_EQ(header.GetHeight(), 400);
    EXPECT_FLOAT_EQ(header.frameRate, 24.5f);
    EXPECT_EQ(header.frameCount, 300);
}

TEST(SwfHeader, ZlibMovieIsInflatedJustFarEnough)
{
    const Bytes movie = Movie('C', MovieBody(1024, 768, 30, 0, 2), true);
    SwfHeader header;
    ASSERT_EQ(Read(movie, header), SwfHeader::Status::Ok);
    EXPECT_EQ(header.compression, SwfHeader::Compression::Zlib);
    EXPECT_EQ(header.GetWidth(), 1024);
    EXPECT_EQ(header.GetHeight(), 768);
    EXPECT_FLOAT_EQ(header.frameRate, 30.0f);
    EXPECT_EQ(header.frameCount, 2);
}

TEST(SwfHeader, LzmaMovieIsRefused)
{
    // The body is not real LZMA data. The signature letter alone has to bring the refusal, and the
    // frame count stays at zero.
    Bytes movie = Movie('Z', Bytes(40, 0x5D), false);
    SwfHeader header;
    EXPECT_EQ(Read(movie, header), SwfHeader::Status::Lzma);
    EXPECT_EQ(header.frameCount, 0);
    EXPECT_STREQ(SwfHeader::GetStatusText(SwfHeader::Status::Lzma),
                 "an LZMA-compressed movie, which this player cannot read");
}

TEST(SwfHeader, TextAndEmptyFilesAreNotMovies)
{
    // The text is longer than the 8-byte signature, so its letters and not its length must rule it
    // out. A null pointer is refused even with a size of 10.
    SwfHeader header;
    EXPECT_EQ(Read(Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, header),
              SwfHeader::Status::NotAMovie);
    EXPECT_EQ(Read(Bytes{}, header), SwfHeader::Status::NotAMovie);
    EXPECT_EQ(SwfHeader::Read(nullptr, 10, header), SwfHeader::Status::NotAMovie);
}

TEST(SwfHeader, EveryCutInsideTheHeaderIsReportedAsTruncated)
{
    for (bool compressed : {false, true})
    {
        const Bytes body = MovieBody(320, 240, 12, 0, 50);
        // The header is the signature, 9 bytes of RECT and 4 of rate and count.
        const size_t headerEnd = 8 + 9 + 4;
        // Only the 13 header bytes of the body are kept, so the uncut movie is the shortest one
        // that still reads as Ok.
        const Bytes full = Movie(compressed ? 'C' : 'F', Bytes(body.begin(), body.begin() + 13), compressed);
        SwfHeader header;
        ASSERT_EQ(Read(full, header), SwfHeader::Status::Ok) << compressed;
        // A compressed movie cut inside its zlib header has nothing to inflate.
        const size_t limit = compressed ? 8 + 2 : headerEnd;
        // Size 0 is left out because an empty file counts as NotAMovie. Plain cuts run from 1 to
        // 20 bytes, the last lacking just the high byte of the frame count; compressed cuts run
        // from 1 to 9.
        for (size_t size = 1; size < limit; ++size)
        {
            const Bytes cut(full.begin(), full.begin() + static_cast<long>(size));
            const SwfHeader::Status status = Read(cut, header);
            EXPECT_TRUE(status == SwfHeader::Status::Truncated ||
                        (compressed && status == SwfHeader::Status::CompressionError))
                << "compressed " << compressed << ", " << size << " bytes";
        }
    }
}

TEST(SwfHeader, DamagedZlibStreamIsReported)
{
    Bytes movie = Movie('C', MovieBody(10, 10, 1, 0, 1), true);
    // Byte 8 is the first one after the signature. A zero there names compression method 0, while
    // zlib accepts only 8 (deflate), so inflation fails at once.
    movie[8] = 0x00; // not a zlib stream header
    movie[9] = 0x00;
    SwfHeader header;
    EXPECT_EQ(Read(movie, header), SwfHeader::Status::CompressionError);
}

} // namespace
