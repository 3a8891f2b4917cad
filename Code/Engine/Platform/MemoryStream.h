// MemoryStream: a read cursor over a file image in memory, handed to
// vorbisfile as its data source.
//
// The four static operations have the shapes of vorbisfile's input callbacks
// (read, seek, close, tell) with the stream as their data source, so the
// decoder can take them as they are without this header naming any vorbis
// type. The image belongs to the caller and must outlive the stream; Close
// does nothing. Invariant: position <= size.
//
//     MemoryStream stream(image, size);
//     ov_callbacks callbacks = {&MemoryStream::Read, &MemoryStream::Seek,
//                               &MemoryStream::Close, &MemoryStream::Tell};
//     ov_open_callbacks(&stream, &file, nullptr, 0, callbacks);
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmar
{

class MemoryStream
{
public:
    MemoryStream(const uint8_t* image, uint32_t imageSize) : data(image), size(imageSize) {}

    // Copies size x count bytes, at most those left, and returns the byte
    // count copied (a short count, 0 at the end, is how the stream ends).
    static size_t Read(void* destination, size_t size, size_t count, void* stream);
    // whence 0 (start), 1 (current) or 2 (end); the result is kept within 0
    // to the size and any other whence changes nothing. Always 0.
    static int Seek(void* stream, int64_t offset, int whence);
    static int Close(void* stream);
    static long Tell(void* stream);

    uint32_t GetPosition() const { return position; }
    uint32_t GetSize() const { return size; }

private:
    const uint8_t* data;
    uint32_t size;
    uint32_t position = 0;
};

} // namespace velmar
