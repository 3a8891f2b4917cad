// TextureFuzzCommon: the body of the texture-file fuzz targets (DDS, TGA,
// BMP, PNG, JPEG). The input goes to the reader under test at the largest
// size the loader allows, and then, as a texture file of the world would,
// through the loader's format probe and the copy into a texture of the
// recording device (power-of-two sizes, every level).
#pragma once

#include "Graphics/Device/DeviceFormats.h"
#include "Graphics/Device/RecordingDevice.h"
#include "Graphics/ImageFiles/DecodedImage.h"
#include "Graphics/ImageFiles/TextureLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace velmar::fuzz
{

using TextureReader = bool (*)(const uint8_t* data, uint64_t size, uint32_t maxDimension, DecodedImage& image);

inline void FuzzTextureReader(TextureReader reader, const uint8_t* data, size_t size)
{
    struct Environment
    {
        Environment()
        {
            PresentParameters parameters;
            parameters.windowed = true;
            parameters.backBufferWidth = 64;
            parameters.backBufferHeight = 64;
            parameters.backBufferFormat = DeviceFormat::X8R8G8B8;
            if (device.CreateDevice(nullptr, DeviceCreate::HardwareVertexProcessing, parameters) != DeviceResult::Ok)
            {
                std::abort();
            }
        }
        RecordingDevice device;
    };
    static Environment environment;

    DecodedImage image;
    if (reader(data, size, MaxTextureFileDimension, image))
    {
        // The reader's promise: every level holds its grid.
        for (const DecodedImage::Level& level : image.levels)
        {
            if (level.data.size() < static_cast<uint64_t>(level.pitch) * GetRowCount(image.format, level.height))
            {
                std::abort();
            }
        }
    }

    DeviceTexture texture = DeviceTexture::None;
    TextureImageInfo info;
    if (CreateTextureFromFileInMemory(environment.device, data, size, 0, DevicePool::Managed, texture, info) ==
        DeviceResult::Ok)
    {
        environment.device.ReleaseTexture(texture);
    }
    environment.device.ClearCalls();
}

} // namespace velmar::fuzz
