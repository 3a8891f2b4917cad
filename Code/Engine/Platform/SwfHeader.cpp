// SwfHeader: the movie header reader. See SwfHeader.h.
#include "Platform/SwfHeader.h"

#include <zlib.h>

#include <cstring>

namespace
{

// Read turns the first bytes of a movie into a SwfHeader. It settles the signature, version and
// length from the plain leading bytes, has InflatePrefix unpack a zlib body into a small stack
// buffer, and lets BitReader walk the rectangle before taking the rate and count from whole bytes.
// Each step returns its own status on failure, and fields filled before that point keep their
// values, so only Ok means the header is complete.
constexpr size_t SignatureSize = 8;
// Five bits of field width and four fields of up to 31 bits: 17 bytes, then
// the rate and the count.
constexpr size_t MaxBodyHeaderSize = 17 + 4;

class BitReader
{
public:
    BitReader(const uint8_t* bytes, size_t length) : data(bytes), size(length) {}

    // False when the data ends first.
    bool ReadUnsigned(unsigned bits, uint32_t& value)
    {
        // Bits arrive most significant first: position counts bits, so position / 8 picks the byte
        // and 7 - position % 8 the shift. Zero bits give 0 and succeed even at the end of the
        // data.
        value = 0;
        for (unsigned i = 0; i < bits; ++i)
        {
            if (position / 8 >= size)
            {
                return false;
            }
            const unsigned bit = (data[position / 8] >> (7 - position % 8)) & 1u;
            value = (value << 1) | bit;
            ++position;
        }
        return true;
    }

    bool ReadSigned(unsigned bits, int32_t& value)
    {
        uint32_t raw;
        if (!ReadUnsigned(bits, raw))
        {
            return false;
        }
        // Extends the sign bit upwards: the five bits 11110 read as 30, and setting the bits above
        // them gives -2. The bounds on bits keep both shifts defined.
        if (bits > 0 && bits < 32 && (raw & (1u << (bits - 1))) != 0)
        {
            raw |= ~((1u << bits) - 1u);
        }
        std::memcpy(&value, &raw, sizeof(value));
        return true;
    }

    // The byte after the last bit read.
    size_t GetByteEnd() const { return (position + 7) / 8; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// Inflates the start of a zlib stream into out; the number of bytes made, or
// -1 when the stream is damaged. A stream that simply stops early is not an
// error here: the caller sees too few bytes.
long InflatePrefix(const uint8_t* data, size_t size, uint8_t* out, size_t outSize)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit(&stream) != Z_OK)
    {
        return -1;
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(outSize);
    // A full output buffer ends the call with Z_OK, so the rest of the movie is never unpacked.
    // Z_BUF_ERROR means no progress was possible, as with empty input, and counts as a short
    // result.
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const long made = static_cast<long>(outSize - stream.avail_out);
    inflateEnd(&stream);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
    {
        return -1;
    }
    return made;
}

} // namespace

SwfHeader::Status SwfHeader::Read(const uint8_t* data, size_t size, SwfHeader& header)
{
    // Clears a reused header, so no field survives from an earlier movie.
    header = SwfHeader{};
    if (data == nullptr || size < 3)
    {
        return size == 0 || data == nullptr ? Status::NotAMovie : Status::Truncated;
    }
    if (data[1] != 'W' || data[2] != 'S' || (data[0] != 'F' && data[0] != 'C' && data[0] != 'Z'))
    {
        return Status::NotAMovie;
    }
    header.compression = data[0] == 'F' ? Compression::None : data[0] == 'C' ? Compression::Zlib : Compression::Lzma;
    if (size < SignatureSize)
    {
        return Status::Truncated;
    }
    header.version = data[3];
    std::memcpy(&header.fileLength, data + 4, sizeof(header.fileLength));
    if (header.compression == Compression::Lzma)
    {
        // Version and length are already set here; the rectangle, rate and count stay 0.
        return Status::Lzma;
    }

    uint8_t inflated[MaxBodyHeaderSize];
    const uint8_t* body = data + SignatureSize;
    size_t bodySize = size - SignatureSize;
    if (header.compression == Compression::Zlib)
    {
        const long made = InflatePrefix(body, bodySize, inflated, sizeof(inflated));
        if (made < 0)
        {
            return Status::CompressionError;
        }
        body = inflated;
        bodySize = static_cast<size_t>(made);
    }

    BitReader bits(body, bodySize);
    uint32_t fieldBits;
    // The calls share one bit position, so their order is the order of the fields in the data.
    if (!bits.ReadUnsigned(5, fieldBits) || !bits.ReadSigned(fieldBits, header.xMin) ||
        !bits.ReadSigned(fieldBits, header.xMax) || !bits.ReadSigned(fieldBits, header.yMin) ||
        !bits.ReadSigned(fieldBits, header.yMax))
    {
        return Status::Truncated;
    }
    // The rate starts on a byte boundary. With 15-bit fields the rectangle takes 5 + 60 = 65 bits,
    // so next is 9 and 13 body bytes are needed.
    const size_t next = bits.GetByteEnd();
    if (next + 4 > bodySize)
    {
        return Status::Truncated;
    }
    // The low byte holds the fraction: bytes 0x80 0x18 give 24 + 128 / 256 = 24.5.
    header.frameRate = static_cast<float>(body[next + 1]) + static_cast<float>(body[next]) / 256.0f;
    header.frameCount = static_cast<uint16_t>(body[next + 2] | (body[next + 3] << 8));
    return Status::Ok;
}

const char* SwfHeader::GetStatusText(Status status)
{
    switch (status)
    {
    case Status::Ok:
        return "a movie";
    case Status::NotAMovie:
        return "not a Flash movie";
    case Status::Truncated:
        return "the movie's header is cut short";
    case Status::Lzma:
        return "an LZMA-compressed movie, which this player cannot read";
    case Status::CompressionError:
        return "the movie's compressed data is damaged";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}
