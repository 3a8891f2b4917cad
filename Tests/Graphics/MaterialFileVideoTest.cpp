// Tests of the material-file reader's video lines with the real video
// manager: a video loaded from the name as a path or from the videos
// folder, one already loaded linked again, and the second video or the
// video no path can open that ends the load. The videos are small AVI
// files that each test writes itself.
#include "Graphics/MaterialFile.h"

#include "Foundation/ResourceType.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Video.h"
#include "Graphics/VideoManager.h"
#include "GraphicsTestFixture.h"
#include "TestVideoFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace velmar
{
namespace
{

// Runs material files through the real reader and checks which video each material ends up
// pointing at. Setup puts two clips on disk, the tests write their material text with Load, and
// Static picks the finished materials out of the reader. The reader is never handed the video
// manager, yet the links are checked against what that manager holds. Readers are locals of the
// test bodies, so their materials are gone before the fixture's destructor releases the videos.
class MaterialFileVideoTest : public test::GraphicsTest
{
protected:
    ~MaterialFileVideoTest() override
    {
        // The videos go while the device they drew into still exists.
        videos.ReleaseAll();
    }

    void SetUp() override
    {
        ASSERT_TRUE(StartDevice());
        test::TestVideo clip;
        clip.width = 8;
        clip.height = 8;
        // The first clip sits where its bare name already opens as a path. The second exists only
        // under the Videos folder, so a line naming plain outro.avi can succeed only through the
        // folder lookup.
        ASSERT_TRUE(test::WriteTestVideo("intro.avi", clip));
        std::filesystem::create_directories("Videos");
        ASSERT_TRUE(test::WriteTestVideo("Videos/outro.avi", clip));
    }

    // Overwrites the same file on each call, so one test can load several texts in turn. The
    // reader gets the name without its extension. The result is the reader's own: false when a
    // line ended the load, though entries read before that can still be looked up.
    bool Load(MaterialFile& reader, const std::string& text)
    {
        test::WriteTextFile("Models/screen.mtrl", text);
        return reader.Load(String("Models/screen"));
    }

    // Matches on the resource type as well as the name, which is what makes the downcast valid.
    // The pointer is borrowed from the reader and must not be used after the reader is gone; null
    // means no static material has that name.
    static StaticMaterial* Static(const MaterialFile& reader, const char* name)
    {
        for (const MaterialFileEntry& entry : reader.GetEntries())
        {
            if (entry.name == name && entry.material->GetResourceType() == ResourceType::StaticMaterial)
            {
                return static_cast<StaticMaterial*>(entry.material);
            }
        }
        return nullptr;
    }

    VideoManager videos;
};

TEST_F(MaterialFileVideoTest, AVideoLineLinksTheVideoByPathFromTheVideosFolderOrAlreadyLoaded)
{
    MaterialFile reader;
    // Three materials but only two distinct videos: the third repeats the first one's name, so its
    // line has to find the loaded video.
    ASSERT_TRUE(Load(reader, "Material \"Screen\"\n{\n\tVideoFile \"intro.avi\"\n}\n"
                             "Material \"Far\"\n{\n\tVideoFile \"outro.avi\"\n}\n"
                             "Material \"Again\"\n{\n\tVideoFile \"intro.avi\"\n}\n"))
        << LogText();
    const StaticMaterial* screen = Static(reader, "Screen");
    const StaticMaterial* far = Static(reader, "Far");
    const StaticMaterial* again = Static(reader, "Again");
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(screen->GetVideo(), nullptr);
    EXPECT_EQ(screen->GetVideo(), videos.Find(String("intro.avi")));
    EXPECT_EQ(screen->GetTextureCount(), 0) << "a video adds no stage";
    ASSERT_NE(far->GetVideo(), nullptr);
    // The video is registered under the name as written in the line, not under the Videos path it
    // was opened from.
    EXPECT_EQ(far->GetVideo(), videos.Find(String("outro.avi")));
    EXPECT_EQ(again->GetVideo(), screen->GetVideo()) << "a loaded video is linked again, not loaded twice";
    EXPECT_EQ(videos.GetHeaps().back().size(), 2u);
}

struct VideoFailureCase
{
    const char* what;
    const char* text;
};

TEST_F(MaterialFileVideoTest, ASecondVideoOrOneNoPathOpensEndsTheLoadAndKeepsTheLinesBefore)
{
    // Each case sets a diffuse of 0.5 before the failing video line and a point size of 4 after
    // it, so the two values show where reading stopped. In the second case the first video comes
    // from the parent, so an inherited video counts as the one allowed. The last case names the
    // material file itself, which Load has just written: the file exists but holds no video.
    const VideoFailureCase cases[] = {
        {"two video lines", "Material \"Screen\"\n{\n\tDiffuse 0.5 0.5 0.5 1\n\tVideoFile \"intro.avi\"\n"
                            "\tVideoFile \"outro.avi\"\n\tPointSize 4\n}\n"},
        {"a video line under a parent's video", "Material \"Base\"\n{\n\tVideoFile \"intro.avi\"\n}\n"
                                                "Material \"Screen\" : \"Base\"\n{\n\tDiffuse 0.5 0.5 0.5 1\n"
                                                "\tVideoFile \"outro.avi\"\n\tPointSize 4\n}\n"},
        {"a missing video", "Material \"Screen\"\n{\n\tDiffuse 0.5 0.5 0.5 1\n\tVideoFile \"missing.avi\"\n"
                            "\tPointSize 4\n}\n"},
        {"a file that is no video", "Material \"Screen\"\n{\n\tDiffuse 0.5 0.5 0.5 1\n"
                                    "\tVideoFile \"Models/screen.mtrl\"\n\tPointSize 4\n}\n"},
    };
    for (const VideoFailureCase& c : cases)
    {
        // The reader's materials go before the videos they point at.
        MaterialFile reader;
        // The log keeps growing over the cases, so each one is measured against the count before
        // it and must add exactly one error.
        const size_t before = LogCount("Error in material definition");
        // The extra material at the end shows that the whole file is abandoned, not just the block
        // with the bad line.
        EXPECT_FALSE(Load(reader, std::string(c.text) + "Material \"After\"\n")) << c.what;
        EXPECT_EQ(LogCount("Error in material definition"), before + 1) << c.what << "\n" << LogText();
        const StaticMaterial* screen = Static(reader, "Screen");
        ASSERT_NE(screen, nullptr) << c.what << ": the material stays with what was read";
        EXPECT_FLOAT_EQ(screen->GetDiffuse().r, 0.5f) << c.what;
        // 1.0 is the default point size, so the 4 on the line after the video never arrived.
        EXPECT_FLOAT_EQ(screen->GetPointSize(), 1.0f) << c.what << ": the lines after the video are not read";
        EXPECT_EQ(Static(reader, "After"), nullptr) << c.what;
    }
}

} // namespace
} // namespace velmar
