// JPEGReader: decoding through libjpeg's memory source. See JPEGReader.h.
//
// libjpeg reports errors by calling back, and the callback must not return:
// it jumps back to the decoder's set-up point. Everything the jump could skip
// lives in one heap object made before the jump point, so no automatic
// variable changes between the set-up and a jump.
#include "Graphics/ImageFiles/JPEGReader.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace velmar
{

namespace
{

struct JPEGDecoder
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    bool created = false;
    // The compressed data ended before the image did.
    bool dataEnded = false;
    std::vector<uint8_t> rows;
};

void OnError(j_common_ptr info)
{
    JPEGDecoder* decoder = static_cast<JPEGDecoder*>(info->client_data);
    std::longjmp(decoder->jump, 1);
}

// Warnings (level -1) about damaged but readable data are not worth a log
// line, except one that says the data ran out: libjpeg would invent the
// rest of the image, however large its header says it is, so a few bytes
// could make a texture of any size; the reader stops there instead.
void OnMessage(j_common_ptr info, int level)
{
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
    {
        static_cast<JPEGDecoder*>(info->client_data)->dataEnded = true;
    }
}

bool Decode(JPEGDecoder& decoder, const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image)
{
    jpeg_decompress_struct& info = decoder.info;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
    {
        return false;
    }
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > maxDimension ||
        info.image_height > maxDimension)
    {
        return false;
    }
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if (!grey && info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB)
    {
        return false;
    }
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const uint32_t width = info.output_width;
    const uint32_t height = info.output_height;
    const uint32_t components = static_cast<uint32_t>(info.output_components);
    if (components != (grey ? 1u : 4u))
    {
        return false;
    }
    decoder.rows.resize(static_cast<size_t>(static_cast<uint64_t>(width) * height * components));
    while (info.output_scanline < height)
    {
        JSAMPROW row = &decoder.rows[static_cast<uint64_t>(info.output_scanline) * width * components];
        if (jpeg_read_scanlines(&info, &row, 1) != 1 || decoder.dataEnded)
        {
            return false;
        }
    }
    jpeg_finish_decompress(&info);
    if (decoder.dataEnded)
    {
        return false;
    }

    DecodedImage::Level level;
    level.width = width;
    level.height = height;
    level.pitch = width * 4;
    level.data.resize(static_cast<size_t>(static_cast<uint64_t>(width) * height * 4));
    const uint64_t texels = static_cast<uint64_t>(width) * height;
    for (uint64_t i = 0; i < texels; ++i)
    {
        uint8_t* target = &level.data[i * 4];
        if (grey)
        {
            target[0] = target[1] = target[2] = decoder.rows[i];
        }
        else
        {
            std::memcpy(target, &decoder.rows[i * 4], 3);
        }
        target[3] = 0xFF;
    }
    image.fileType = DecodedImage::FileType::JPEG;
    image.fileFormat = grey ? DeviceFormat::L8 : DeviceFormat::X8R8G8B8;
    image.format = DeviceFormat::X8R8G8B8;
    image.width = width;
    image.height = height;
    image.levels.clear();
    image.levels.push_back(std::move(level));
    return true;
}

} // namespace

bool IsJPEGFile(const uint8_t* data, uint64_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool ReadJPEGImage(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image)
{
    if (!IsJPEGFile(data, size) || size > 0xFFFFFFFFull)
    {
        return false;
    }
    const std::unique_ptr<JPEGDecoder> decoder = std::make_unique<JPEGDecoder>();
    decoder->info.err = jpeg_std_error(&decoder->errors);
    decoder->errors.error_exit = OnError;
    decoder->errors.emit_message = OnMessage;
    decoder->info.client_data = decoder.get();
    if (setjmp(decoder->jump) != 0)
    {
        if (decoder->created)
        {
            jpeg_destroy_decompress(&decoder->info);
        }
        return false;
    }
    jpeg_create_decompress(&decoder->info);
    decoder->created = true;
    const bool decoded = Decode(*decoder, data, size, maxDimension, image);
    jpeg_destroy_decompress(&decoder->info);
    return decoded;
}

} // namespace velmar
