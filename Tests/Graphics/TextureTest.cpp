// Tests of textures: the loader's probing and defaults, the sizes and memory
// figures it reports, the file readers on good and damaged files, and the
// lock rules.
#include "Graphics/D3DTexture.h"

#include "Graphics/Device/DeviceFormats.h"
#include "Graphics/ImageFiles/TextureLoader.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/TextureFormat.h"
#include "GraphicsTestFixture.h"
#include "ImageFileWriters.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::QuadrantImage;
using test::TestImage;
using test::WriteBytes;

// Writes image files, asks the texture container for them by name, and checks the texture handed
// back, the log and what the device holds. A failed lookup returns the container's default
// texture, which the fixture keeps, so comparing pointers tells a loaded file from a refused one.
// The reader tests further down skip the container and the device and decode bytes straight from
// memory, while the damaged files take the whole path through GetTexture. Test bodies release each
// texture they obtain, as reference and texture counts are among the things compared.
class TextureTest : public test::GraphicsTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // device.
        ASSERT_TRUE(StartDevice());
        textures = TextureContainer::GetInstance();
        defaultTexture = textures->Get(String("Default Texture"));
    }

    // The texels of level 0 of a texture as the device holds them.
    std::vector<uint8_t> Texels(Texture* texture, int& pitch)
    {
        void* bits = nullptr;
        EXPECT_TRUE(texture->Lock(0, &bits, &pitch));
        // The row count comes from the device's level, not from GetHeight(), which reports the
        // file's size: a 6-row image sits in an 8-row texture.
        SurfaceDescription description;
        Device().GetLevelDescription(static_cast<D3DTexture*>(texture)->GetDeviceTexture(), 0, description);
        const auto* bytes = static_cast<const uint8_t*>(bits);
        // Whole rows are copied, padding included, so the texel (x, y) of a 32-bit texture is at y
        // * pitch + x * 4. The copy is made before Unlock, as the pointer belongs to the lock.
        std::vector<uint8_t> copy(bytes, bytes + static_cast<size_t>(pitch) * description.height);
        texture->Unlock();
        return copy;
    }

    TextureContainer* textures = nullptr;
    Texture* defaultTexture = nullptr;
};

TEST_F(TextureTest, TheDefaultTextureIsOneFlatNormalTexel)
{
    ASSERT_NE(defaultTexture, nullptr);
    EXPECT_EQ(defaultTexture->GetWidth(), 1);
    EXPECT_EQ(defaultTexture->GetFormatIndex(), 22);
    EXPECT_EQ(defaultTexture->GetMemorySize(), 4u);
    int pitch = 0;
    const std::vector<uint8_t> texel = Texels(defaultTexture, pitch);
    // Read as blue, green, red, alpha this is the opaque colour (128, 128, 255), which is how a
    // normal map stores a vector pointing straight out of the surface.
    EXPECT_EQ(texel, (std::vector<uint8_t>{255, 128, 128, 255}));
    EXPECT_TRUE(LogHas("Created default texture\r\n"));
}

TEST_F(TextureTest, ANameWithoutExtensionProbesDdsThenTgaThenBmp)
{
    // With no .dds present the probe falls through to the .tga, and the log line below shows that
    // it stopped there although a .bmp exists too.
    WriteBytes("Textures/Wall.tga", test::WriteTGA(QuadrantImage(4, 4), false, false, false));
    WriteBytes("Textures/Wall.bmp", test::WriteBMP(QuadrantImage(4, 4), 24, false));
    Texture* wall = textures->GetTexture(String("Wall"));
    ASSERT_NE(wall, defaultTexture);
    EXPECT_TRUE(LogHas("Created texture Textures/Wall.tga\r\n"));
    EXPECT_EQ(wall->GetFormatIndex(), 22);

    // "Wall.dds" names the same key, so the same texture with a second reference.
    Texture* again = textures->GetTexture(String("Wall.dds"));
    EXPECT_EQ(again, wall);
    EXPECT_EQ(wall->GetReferenceCount(), 2);
    // Both pointers are the same object, but each lookup took a reference, so each needs its own
    // release.
    textures->Release(again);
    textures->Release(wall);
}

TEST_F(TextureTest, AnExtensionIsStrippedSoAPngIsNeverLoadedByName)
{
    WriteBytes("Textures/Logo.png", test::WritePNG(QuadrantImage(4, 4)));
    Texture* logo = textures->GetTexture(String("Logo.png"));
    EXPECT_EQ(logo, defaultTexture);
    // The file is on disk, yet .png is not among the extensions probed; the warning names the .dds
    // that was tried in its place.
    EXPECT_TRUE(LogHas("Warning: TextureContainer::GetTexture(), unable to find texture Logo.dds\r\n"));
    textures->Release(logo);
}

TEST_F(TextureTest, AMissingTextureIsTheDefaultWithOneMoreReferenceAndAWarningEachTime)
{
    // Counted relative to the start, since the container and the fixture may hold references of
    // their own.
    const int before = defaultTexture->GetReferenceCount();
    Texture* first = textures->GetTexture(String("Missing"));
    Texture* second = textures->GetTexture(String("Missing"));
    EXPECT_EQ(first, defaultTexture);
    EXPECT_EQ(second, defaultTexture);
    EXPECT_EQ(defaultTexture->GetReferenceCount(), before + 2);
    // Two warnings for two lookups show that a failure is not remembered under the name, and
    // Exists() confirms that no entry was left.
    EXPECT_EQ(LogCount("Warning: TextureContainer::GetTexture(), unable to find texture Missing.dds\r\n"), 2u);
    EXPECT_FALSE(textures->Exists(String("Missing")));
    textures->Release(first);
    textures->Release(second);
}

TEST_F(TextureTest, ALoadEmptiesTheCurrentTextureFolderAndRestoresIt)
{
    textures->SetCurrentTextureFolder(String("Models/Car/"));
    // This lookup finds nothing, so the folder has to come back on the failing path as well.
    Texture* missing = textures->GetTexture(String("Nothing"));
    EXPECT_EQ(textures->GetCurrentTextureFolder(), String("Models/Car/"));
    textures->Release(missing);
}

TEST_F(TextureTest, AFileTextureReportsTheFilesOwnSizeAndSitsTopLeftInAPowerOfTwoTexture)
{
    TestImage image = QuadrantImage(6, 6);
    WriteBytes("Textures/Odd.tga", test::WriteTGA(image, true, false, false));
    Texture* odd = textures->GetTexture(String("Odd"));
    ASSERT_NE(odd, defaultTexture);
    EXPECT_EQ(odd->GetWidth(), 6);
    EXPECT_EQ(odd->GetHeight(), 6);
    // The figure follows the file's 6 x 6 texels, 144 bytes, and not the 256 bytes of the 8 x 8
    // texture that holds them.
    EXPECT_EQ(odd->GetMemorySize(), 6u * 6u * 4u);
    SurfaceDescription description;
    Device().GetLevelDescription(static_cast<D3DTexture*>(odd)->GetDeviceTexture(), 0, description);
    EXPECT_EQ(description.width, 8u);
    EXPECT_EQ(description.height, 8u);
    int pitch = 0;
    const std::vector<uint8_t> texels = Texels(odd, pitch);
    // Eight texels of four bytes. The offsets below rest on this pitch, so a different one ends
    // the test here.
    ASSERT_EQ(pitch, 32);
    EXPECT_EQ(0, std::memcmp(&texels[0], image.At(0, 0), 4));
    EXPECT_EQ(0, std::memcmp(&texels[5 * 4], image.At(5, 0), 4));
    // The image's last texel, at byte 5 * 32 + 5 * 4 = 180. With the two checks above it shows
    // that the image starts at the top left and is not stretched to 8 x 8.
    EXPECT_EQ(0, std::memcmp(&texels[5 * 32 + 5 * 4], image.At(5, 5), 4));
    // The first texel right of the image, at its alpha byte; the next line takes the first byte of
    // the bottom row, below the image.
    EXPECT_EQ(texels[6 * 4 + 3], 0) << "the padding is zero";
    EXPECT_EQ(texels[7 * 32], 0);
    textures->Release(odd);
}

TEST_F(TextureTest, AFullDxt1ChainCountsAFourThirdsMemoryFigure)
{
    // 256 x 256, nine levels of DXT1 blocks.
    std::vector<uint8_t> file = test::DDSHeader(256, 256, 9, test::DDSFourCC('D', 'X', 'T', '1'));
    // Adds up what the nine levels from 256 down to 1 really occupy, because a file shorter than
    // its header promises would be refused. Levels smaller than a 4 x 4 block still take one whole
    // block.
    uint64_t blocks = 0;
    for (uint32_t level = 0; level < 9; ++level)
    {
        blocks += GetLevelSize(DeviceFormat::DXT1, LevelDimension(256, level), LevelDimension(256, level));
    }
    file.resize(file.size() + blocks, 0x55);
    WriteBytes("Textures/Terrain.dds", file);
    Texture* terrain = textures->GetTexture(String("Terrain"));
    ASSERT_NE(terrain, defaultTexture);
    EXPECT_EQ(terrain->GetFormatIndex(), 1);
    EXPECT_EQ(terrain->GetMipLevels(), 9);
    // 256 x 256 texels at 4 bits are 32768 bytes; four thirds of that, rounded down, is 43690. The
    // blocks in the file come to 43704, as the smallest levels are padded to whole blocks, so the
    // figure is an estimate and not the size of the data.
    EXPECT_EQ(terrain->GetMemorySize(), 43690u);
    textures->Release(terrain);
}

TEST(TextureMemoryTest, FiguresAreComputedInSixtyFourBitsAndHeldToThirtyTwo)
{
    // 32 x 16384 x 16384 bits wraps in 32 bits; the figure itself fits.
    EXPECT_EQ(TextureMemorySize(22, 16384, 16384, false), 1073741824u);
    // 32768 x 32768 is 2^30 texels; at four bytes or more each, the size no longer fits 32 bits
    // and is held at the largest value instead of wrapping to a small one.
    EXPECT_EQ(TextureMemorySize(30, 32768, 32768, false), 0xFFFFFFFFu);
    // 2^28 texels at 4 bits are 134217728 bytes, and the mip chain raises that to four thirds,
    // rounded down.
    EXPECT_EQ(TextureMemorySize(1, 16384, 16384, true), 178956970u);
    // Index 0 stands for no texture format: it has no size, and a format that is not for textures,
    // such as Index16 below, maps back to it.
    EXPECT_EQ(TextureMemorySize(0, 64, 64, false), 0u);
    EXPECT_EQ(TextureFormatFromIndex(36), DeviceFormat::D24S8);
    EXPECT_EQ(TextureFormatFromIndex(41), DeviceFormat::Unknown);
    EXPECT_EQ(TextureIndexFromFormat(DeviceFormat::X8R8G8B8), 23);
    EXPECT_EQ(TextureIndexFromFormat(DeviceFormat::Index16), 0);
    EXPECT_EQ(TextureFormatBits(7), 8u);
}

// One image file and the two formats expected of it. They differ where the reader expands the
// pixels: 24-bit and palette files become 32-bit texels without alpha, while DXT5 blocks stay as
// they are.
struct FileCase
{
    const char* name;
    // A plain function pointer, so only lambdas without captures fit; the bytes are built when the
    // test runs, not when it is registered.
    std::vector<uint8_t> (*make)();
    DeviceFormat fileFormat;
    DeviceFormat textureFormat;
};

// Test names print the case's name rather than its bytes.
void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextureFileTest : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(TextureFileTest, EachReaderGivesTheImageTopRowFirstWithTheFilesFormat)
{
    const FileCase& c = GetParam();
    const std::vector<uint8_t> file = c.make();
    DecodedImage image;
    ASSERT_TRUE(DecodeTextureFile(file.data(), file.size(), 8192, image)) << c.name;
    EXPECT_EQ(image.fileFormat, c.fileFormat) << c.name;
    EXPECT_EQ(image.format, c.textureFormat) << c.name;
    ASSERT_EQ(image.width, 8u);
    ASSERT_EQ(image.height, 8u);
    // Block-compressed images are checked for format and size only, since their data cannot be
    // indexed by texel.
    if (c.textureFormat == DeviceFormat::X8R8G8B8 || c.textureFormat == DeviceFormat::A8R8G8B8)
    {
        const TestImage expected = QuadrantImage(8, 8);
        const std::vector<uint8_t>& texels = image.levels[0].data;
        // The four corners lie in different quarters of the image, so a flipped or mirrored result
        // shows up, and they are as far as possible from the quarters' borders, where JPEG smears
        // colours.
        for (uint32_t y : {0u, 7u})
        {
            for (uint32_t x : {0u, 7u})
            {
                // Alpha is left out, because the X8R8G8B8 cases carry none.
                for (int k = 0; k < 3; ++k)
                {
                    // Rows are packed without padding, 32 bytes each, so the corner (7, 7) starts
                    // at byte 252. The tolerance of 12 leaves room for JPEG's loss.
                    EXPECT_NEAR(texels[(y * 8 + x) * 4 + k], expected.At(x, y)[k], 12)
                        << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, TextureFileTest,
    ::testing::Values(
        FileCase{"tga bottom left", [] { return test::WriteTGA(QuadrantImage(8, 8), false, false, false); },
                 DeviceFormat::A8R8G8B8, DeviceFormat::A8R8G8B8},
        FileCase{"tga top right rle", [] { return test::WriteTGA(QuadrantImage(8, 8), true, true, true); },
                 DeviceFormat::A8R8G8B8, DeviceFormat::A8R8G8B8},
        FileCase{"tga 24 bit", [] { return test::WriteTGA(QuadrantImage(8, 8), false, true, true, 24); },
                 DeviceFormat::R8G8B8, DeviceFormat::X8R8G8B8},
        FileCase{"bmp 24 bit", [] { return test::WriteBMP(QuadrantImage(8, 8), 24, false); },
                 DeviceFormat::R8G8B8, DeviceFormat::X8R8G8B8},
        FileCase{"bmp 8 bit top down", [] { return test::WriteBMP(QuadrantImage(8, 8), 8, true); },
                 DeviceFormat::P8, DeviceFormat::X8R8G8B8},
        FileCase{"png", [] { return test::WritePNG(QuadrantImage(8, 8)); }, DeviceFormat::A8R8G8B8,
                 DeviceFormat::A8R8G8B8},
        FileCase{"jpeg", [] { return test::WriteJPEG(QuadrantImage(8, 8), 95); }, DeviceFormat::X8R8G8B8,
                 DeviceFormat::X8R8G8B8},
        FileCase{"dds 32 bit", [] { return test::WriteDDS(QuadrantImage(8, 8), 0); }, DeviceFormat::A8R8G8B8,
                 DeviceFormat::A8R8G8B8},
        FileCase{"dds dxt5", [] { return test::WriteDDS(QuadrantImage(8, 8), test::DDSFourCC('D', 'X', 'T', '5')); },
                 DeviceFormat::DXT5, DeviceFormat::DXT5}),
    [](const ::testing::TestParamInfo<FileCase>& param) {
        // GoogleTest allows only letters, digits and underscores in a parameter's name, so "tga 24
        // bit" becomes "tga_24_bit". Two names must not become equal this way.
        std::string name = param.param.name;
        for (char& ch : name)
        {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

// Damaged files: every count is checked against the file's size.
std::vector<uint8_t> TruncatedDds()
{
    // A single missing byte leaves the last 8-byte block incomplete.
    std::vector<uint8_t> file = test::WriteDDS(QuadrantImage(8, 8), test::DDSFourCC('D', 'X', 'T', '1'));
    file.resize(file.size() - 1);
    return file;
}

std::vector<uint8_t> DdsClaimingTooManyLevels()
{
    // An 8 x 8 image has four levels at most: 8, 4, 2 and 1. The 4096 bytes would be enough for 40
    // levels of such blocks, so it is the level count that must be refused and not a lack of data.
    std::vector<uint8_t> file = test::DDSHeader(8, 8, 40, test::DDSFourCC('D', 'X', 'T', '1'));
    file.resize(file.size() + 4096, 0);
    return file;
}

std::vector<uint8_t> DdsOfHugeSize()
{
    // 2^28 x 2^28 blocks of 16 bytes make 2^60 bytes. Worked out in 32 bits this would wrap to 0
    // and seem to fit the 64 bytes that follow.
    std::vector<uint8_t> file = test::DDSHeader(0x40000000, 0x40000000, 1, test::DDSFourCC('D', 'X', 'T', '5'));
    file.resize(file.size() + 64, 0);
    return file;
}

std::vector<uint8_t> TgaRunPastTheImage()
{
    std::vector<uint8_t> file = test::WriteTGA(QuadrantImage(8, 8), false, false, true);
    file.push_back(0);
    // Byte 18 is the first after the TGA header. Its top bit marks a run, and the low seven bits,
    // 127, hold the length less one.
    file[18] = 0xFF; // the first packet repeats 128 pixels of a 64-pixel image
    return file;
}

// 8192 x 8192 run-length pixels from a few bytes: refused before the image
// is allocated.
std::vector<uint8_t> TgaRunsTooFewForItsSize()
{
    std::vector<uint8_t> file = test::WriteTGA(QuadrantImage(8, 8), false, false, true);
    // Bytes 12 to 15 are the width and height, low byte first, so 0x2000 is 8192 for both. One
    // packet covers 128 pixels at most, so these 67108864 pixels need at least 524288 packets, and
    // the size of the file alone rules that out.
    file[12] = 0x00;
    file[13] = 0x20;
    file[14] = 0x00;
    file[15] = 0x20;
    return file;
}

std::vector<uint8_t> TgaCutShort()
{
    std::vector<uint8_t> file = test::WriteTGA(QuadrantImage(8, 8), false, false, false);
    // Takes away the last 32-bit pixel of an image without compression.
    file.resize(file.size() - 4);
    return file;
}

std::vector<uint8_t> BmpRowsPastTheEnd()
{
    std::vector<uint8_t> file = test::WriteBMP(QuadrantImage(8, 8), 24, false);
    // Byte 22 is the lowest of the height field. At 24 bytes a row the file would need 4800 bytes
    // of pixels, and it has 192.
    file[22] = 200; // 200 rows of pixels
    return file;
}

std::vector<uint8_t> BmpPaletteTooLong()
{
    std::vector<uint8_t> file = test::WriteBMP(QuadrantImage(8, 8), 8, false);
    // The colour count starts at byte 46, low byte first. An 8-bit pixel can address only 256
    // entries.
    file[46] = 0x00;
    file[47] = 0x10; // 4096 colours for an 8-bit image
    return file;
}

std::vector<uint8_t> PngCutShort()
{
    std::vector<uint8_t> file = test::WritePNG(QuadrantImage(8, 8));
    // The front half still holds the PNG signature, so the file is recognised and fails as a
    // broken PNG, unlike NotAnImage.
    file.resize(file.size() / 2);
    return file;
}

// A text chunk after the header claims a gigabyte the file does not hold:
// refused before libpng sets a gigabyte aside for it.
std::vector<uint8_t> PngChunkPastTheEnd()
{
    std::vector<uint8_t> file = test::WritePNG(QuadrantImage(8, 8));
    const std::vector<uint8_t> chunk = {0x40, 0x00, 0x00, 0x00, 'z', 'T', 'X', 't', 'a', 0, 0};
    // 33 bytes are the 8-byte signature and the 25-byte header chunk, so the new chunk lands on a
    // chunk boundary. Its length is stored high byte first: 0x40000000 is 1073741824.
    file.insert(file.begin() + 33, chunk.begin(), chunk.end());
    return file;
}

// The same chunk header as the file's last bytes, with no data after it.
std::vector<uint8_t> PngChunkHeaderAtTheEnd()
{
    std::vector<uint8_t> file = test::WritePNG(QuadrantImage(8, 8));
    // Keeps the signature and the header chunk only. With the 8 bytes added below the file ends
    // right after a chunk's length and type, so the length is compared with nothing left at all.
    file.resize(33);
    const std::vector<uint8_t> header = {0x40, 0x00, 0x00, 0x00, 'z', 'T', 'X', 't'};
    file.insert(file.end(), header.begin(), header.end());
    return file;
}

std::vector<uint8_t> JpegCutShort()
{
    std::vector<uint8_t> file = test::WriteJPEG(QuadrantImage(8, 8), 90);
    // One quantisation table alone has 64 entries, so 40 bytes end long before any image data.
    file.resize(40);
    return file;
}

// The scan's data ends before the image does: libjpeg would make up the
// rest, so the file is refused as cut short.
std::vector<uint8_t> JpegScanCutShort()
{
    // A larger image than in the other cases, for a longer scan: the cut should fall into its data
    // and leave the headers whole.
    std::vector<uint8_t> file = test::WriteJPEG(QuadrantImage(64, 64), 90);
    file.resize(file.size() - 40);
    return file;
}

std::vector<uint8_t> NotAnImage()
{
    // Not empty on purpose: an empty file fails earlier, with another message, as
    // AnEmptyFileCannotBeLoaded shows.
    return std::vector<uint8_t>(64, 0x42);
}

struct DamagedCase
{
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<uint8_t> (*make)();
};

// Test names print the case's name rather than its bytes.
void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes the device and container from TextureTest and adds the parameter through the interface
// class; TestWithParam would bring in a second Test base.
class DamagedTextureTest : public TextureTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedTextureTest, ADamagedFileIsAnErrorAndTheDefaultTexture)
{
    // Whatever kind of image it holds, the file is named .dds, the first extension probed, so
    // every case is found at once and logs the same path.
    WriteBytes("Textures/Broken.dds", GetParam().make());
    Texture* broken = textures->GetTexture(String("Broken"));
    EXPECT_EQ(broken, defaultTexture);
    EXPECT_TRUE(LogHas("Error: Couldn't create the texture Textures/Broken.dds\r\n")) << GetParam().name;
    EXPECT_TRUE(LogHas("Warning: TextureContainer::GetTexture(), unable to find texture Broken.dds\r\n"));
    // The one texture left is the default; a texture created before the damage was noticed would
    // make it two.
    EXPECT_EQ(Device().GetTextureCount(), 1u) << "nothing is left behind";
    textures->Release(broken);
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedTextureTest,
                         ::testing::Values(DamagedCase{"truncated_dds", TruncatedDds},
                                           DamagedCase{"dds_too_many_levels", DdsClaimingTooManyLevels},
                                           DamagedCase{"dds_huge", DdsOfHugeSize},
                                           DamagedCase{"tga_run_past_image", TgaRunPastTheImage},
                                           DamagedCase{"tga_cut_short", TgaCutShort},
                                           DamagedCase{"tga_runs_too_few_for_its_size", TgaRunsTooFewForItsSize},
                                           DamagedCase{"bmp_rows_past_end", BmpRowsPastTheEnd},
                                           DamagedCase{"bmp_palette_too_long", BmpPaletteTooLong},
                                           DamagedCase{"png_cut_short", PngCutShort},
                                           DamagedCase{"png_chunk_past_the_end", PngChunkPastTheEnd},
                                           DamagedCase{"png_chunk_header_at_the_end", PngChunkHeaderAtTheEnd},
                                           DamagedCase{"jpeg_cut_short", JpegCutShort},
                                           DamagedCase{"jpeg_scan_cut_short", JpegScanCutShort},
                                           DamagedCase{"not_an_image", NotAnImage}),
                         [](const ::testing::TestParamInfo<DamagedCase>& param) { return param.param.name; });

TEST_F(TextureTest, AnEmptyFileCannotBeLoaded)
{
    WriteBytes("Textures/Empty.tga", {});
    Texture* empty = textures->GetTexture(String("Empty"));
    EXPECT_EQ(empty, defaultTexture);
    // The message says "load" where a damaged file gives "create": the file is found, but there is
    // nothing in it to decode.
    EXPECT_TRUE(LogHas("Error: Couldn't load texture Textures/Empty.tga\r\n"));
    textures->Release(empty);
}

TEST_F(TextureTest, APathWithADotIsLoadedAsItIsWithoutTheTexturesFolderWhenAsked)
{
    WriteBytes("Fonts/Courier.png", test::WritePNG(QuadrantImage(4, 4)));
    Texture* font = textures->CreateTexture(String("Courier"), String(""));
    // With the flag off, the path is taken without "Textures/" in front. Load() is given the full
    // file name here, so the .png that GetTexture() would never probe can be read.
    textures->SetTexturesFolderFlag(false);
    EXPECT_TRUE(font->Load(String("Fonts/Courier.png"), false));
    // The container outlives this call, so the flag is set back at once; otherwise later lookups
    // would miss the Textures folder.
    textures->SetTexturesFolderFlag(true);
    EXPECT_TRUE(LogHas("Created texture Fonts/Courier.png\r\n"));
    EXPECT_EQ(font->GetFormatIndex(), 22);
    textures->Release(font);
}

TEST_F(TextureTest, LockingASecondLevelGivesTheFirstBack)
{
    Texture* dynamicTexture = textures->CreateTexture(String("dynamic"), String(""));
    ASSERT_TRUE(dynamicTexture->CreateDynamic(16, 16, 22));
    EXPECT_TRUE(LogHas("Created dynamic texture\r\n"));
    EXPECT_EQ(dynamicTexture->GetMemorySize(), 1024u);
    // A baseline, so that only surfaces held through this texture's locks are counted.
    const uint32_t held = Device().GetHeldSurfaceCount();
    void* bits = nullptr;
    int pitch = 0;
    ASSERT_TRUE(dynamicTexture->Lock(0, &bits, &pitch));
    EXPECT_EQ(pitch, 64);
    // Locks again without an Unlock. The held count then rises by one and not by two, which shows
    // that the first lock's surface was given back.
    ASSERT_TRUE(dynamicTexture->Lock(0, &bits, &pitch)) << "the first lock was ended";
    EXPECT_EQ(Device().GetHeldSurfaceCount(), held + 1);
    dynamicTexture->Unlock();
    EXPECT_EQ(Device().GetHeldSurfaceCount(), held);
    // The texture was created with level 0 only. The Unlock after the refused lock is a call with
    // no lock to end.
    EXPECT_FALSE(dynamicTexture->Lock(1, &bits, &pitch)) << "a level that does not exist";
    dynamicTexture->Unlock();
    textures->Release(dynamicTexture);
}

TEST_F(TextureTest, CreationFailuresOfTheOtherKindsAreLogged)
{
    // Makes the next two texture creations fail, one for each call below; both are made on the
    // same texture object, so the second also runs after a failed first.
    Device().FailNext(DeviceOp::CreateTexture, DeviceResult::OutOfVideoMemory, 2);
    Texture* target = textures->CreateTexture(String("+RenderTarget_9"), String(""));
    EXPECT_FALSE(target->CreateRenderTarget(64, 64, 22));
    EXPECT_TRUE(LogHas("Error: CreateTexture() (RenderTarget) failed\r\n"));
    EXPECT_FALSE(target->CreateDynamic(64, 64, 22));
    EXPECT_TRUE(LogHas("Error: Texture::CreateDynamic( +RenderTarget_9 ) failed\r\n"));
    textures->Release(target);
}

} // namespace
} // namespace velmar
