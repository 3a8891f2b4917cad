// Tests of vertex animations: the ".vertanim" reader and every form it
// refuses, the six layouts, key selection and the three end modes, the
// interpolation of each component, and the manager's instances on real
// vertex buffers of the recording device (compatibility, references, the
// per-frame write, levels and identifiers).
#include "Graphics/VertexAnimation.h"

#include "Foundation/FileManager.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Graphics/VertexAnimationException.h"
#include "Graphics/VertexAnimationManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclarationContainer.h"
#include "GraphicsTestFixture.h"
#include "VertexAnimationFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

using test::AnimatedVertex;
using test::VertexAnimationFile;

// Position only, one vertex per frame at x = the frame's time.
VertexAnimationFile Timeline(std::vector<float> times, uint32_t endMode)
{
    // All component flags stay 0, so a vertex is 12 bytes and a frame 16 with its time. The times
    // go in unchecked and in the given order, which lets the refusal cases pass equal, falling or
    // non-finite ones.
    VertexAnimationFile file;
    file.endMode = endMode;
    for (float time : times)
    {
        AnimatedVertex vertex;
        vertex.position[0] = time;
        file.AddFrame(time, {vertex});
    }
    return file;
}

// The two frames hold identical default vertices at 0 s and 1 s: the callers care about the flags,
// the sizes and the vertex count, not about movement. The increasing times keep the file loadable
// when the flags form a known layout.
VertexAnimationFile TwoFrames(uint32_t normal, uint32_t textureCoordinate, uint32_t colour, size_t vertices = 1)
{
    VertexAnimationFile file;
    file.normal = normal;
    file.textureCoordinate = textureCoordinate;
    file.colour = colour;
    file.AddFrame(0.0f, std::vector<AnimatedVertex>(vertices));
    file.AddFrame(1.0f, std::vector<AnimatedVertex>(vertices));
    return file;
}

// The code a call throws as FileManagerException, or -1.
int FileErrorOf(const std::function<void()>& call)
{
    // Only the file exception is turned into a code. An exception of another type leaves the
    // function, so GoogleTest reports it as a failure rather than as a wrong code.
    try
    {
        call();
    }
    catch (FileManagerException::type code)
    {
        return code;
    }
    return -1;
}

class VertexAnimationTest : public test::GraphicsTest
{
protected:
    // The image goes through a real file, so the reader is tested with its file access. Calls that
    // leave out the path share one file, and each overwrites the image before it.
    std::unique_ptr<VertexAnimation> Load(const std::string& bytes, const std::string& path = "a.vertanim")
    {
        test::WriteTextFile(path, bytes);
        return std::make_unique<VertexAnimation>(String(path.c_str()));
    }

    // Where a state lands after the steps, from the start.
    static VertexAnimation::State Run(const VertexAnimation& animation, std::initializer_list<float> steps)
    {
        VertexAnimation::State state;
        for (float step : steps)
        {
            animation.Advance(state, step);
        }
        return state;
    }
};

// One malformed image and the error it must give. The image is held as a function, so it is built
// only when its case runs.
struct RefusedFile
{
    const char* what;
    std::function<std::string()> bytes;
    int code;
};

TEST_F(VertexAnimationTest, RefusesEveryMalformedFileWithItsFileError)
{
    // Layout 3 with two vertices: a vertex takes 12 + 4 = 16 bytes, a frame 4 + 2 x 16 = 36, and
    // the file 52 + 2 x 36 = 124.
    const VertexAnimationFile good = TwoFrames(0, 0, 1, 2);
    // Replaces one 32-bit word of the header and leaves the rest of the good image as it was. Both
    // lambdas capture by value, because the inner one is stored in the table and called later.
    const auto altered = [good](size_t offset, uint32_t value) {
        return [good, offset, value] {
            std::string bytes = good.Bytes();
            test::PutUint32(bytes, offset, value);
            return bytes;
        };
    };
    // Builds a position-only file whose layout and size are right, so just its times and end mode
    // can be the ground for refusing it.
    const auto timed = [](std::vector<float> times, uint32_t mode) {
        return [times, mode] { return Timeline(times, mode).Bytes(); };
    };
    // A header whose sizes, multiplied in 32 bits, wrap around to the few
    // bytes that follow it.
    const auto wrapping = [](uint32_t frames, uint32_t vertices, size_t frameBytes) {
        // The times 0 and 1 are put at offsets 52 and 56, where a reader with a wrapped frame size
        // of 4 would look for them. They increase, so the time check would not hide a missing size
        // check. frameBytes must be at least 8, or the second PutFloat writes past the string.
        return [=] {
            std::string bytes = Timeline({0.0f, 1.0f}, 0).Bytes().substr(0, VertexAnimationFile::HeaderSize);
            test::PutUint32(bytes, 16, frames);
            test::PutUint32(bytes, 20, vertices);
            bytes += std::string(frameBytes, '\0');
            test::PutFloat(bytes, 52, 0.0f);
            test::PutFloat(bytes, 56, 1.0f);
            return bytes;
        };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    constexpr int Format = FileManagerException::FormatError;

    // Some cases by their numbers. The magic takes 13 bytes, so 0x0000FF30 at offset 12 keeps its
    // final '0' and makes the byte after it 0xFF. With 0x40000000 vertices, 12 x 0x40000000 is 0
    // in 32 bits, a frame seems to take 4 bytes, and two frames match the 8 bytes present. With
    // 0x40000002 frames of 4 bytes the product wraps to 8 as well. The largest case gives about
    // 1.38 x 10^19, which fits an unsigned 64-bit number but not a signed one.
    const RefusedFile cases[] = {
        {"the header alone", [good] { return good.Bytes().substr(0, 52); }, Format},
        {"shorter than a header", [good] { return good.Bytes().substr(0, 51); }, Format},
        {"one byte longer", [good] { return good.Bytes() + '\0'; }, Format},
        {"one byte shorter", [good] { return good.Bytes().substr(0, good.Bytes().size() - 1); }, Format},
        {"a single frame", timed({0.0f}, 0), Format},
        {"a magic whose last byte is not zero", altered(12, 0x0000FF30), Format},
        {"another magic", altered(0, 0x54524556 + 1), Format},
        {"no position", altered(24, 0), Format},
        {"a position flag of 2", altered(24, 2), Format},
        {"the first component flag set", altered(32, 1), Format},
        {"the second component flag set", altered(36, 1), Format},
        {"a normal flag of 2", altered(28, 2), Format},
        {"a colour flag of 2", altered(44, 2), Format},
        {"texture coordinates alone, a layout that never loads",
         [good] {
             // Switching texture coordinates on and colour off leaves position with texture
             // coordinates, a combination absent from the loadable layouts tested below.
             std::string bytes = good.Bytes();
             test::PutUint32(bytes, 40, 1);
             test::PutUint32(bytes, 44, 0);
             return bytes;
         },
         Format},
        {"end mode 3", altered(48, 3), Format},
        {"a frame size that wraps in 32 bits", wrapping(2, 0x40000000, 8), Format},
        {"frames x frame size that wrap in 32 bits", wrapping(0x40000002, 0, 8), Format},
        {"frames x frame size far beyond the file", wrapping(0xFFFFFFFF, 0x0FFFFFFF, 8), Format},
        {"two frames at one time", timed({0.5f, 0.5f}, 0), Format},
        {"a time before the previous one", timed({0.0f, 2.0f, 1.0f}, 2), Format},
        {"a time that is not a number", timed({0.0f, nan}, 0), Format},
        {"an infinite time", timed({0.0f, infinity}, 0), Format},
        {"a loop that ends at 0", timed({-1.0f, 0.0f}, 1), Format},
        {"a loop that ends below 0", timed({-2.0f, -1.0f}, 1), Format},
    };
    for (const RefusedFile& c : cases)
    {
        // The image is built outside the checked call, so an exception can be counted as the
        // reader's refusal only if it comes from writing or loading the file.
        const std::string bytes = c.bytes();
        EXPECT_EQ(FileErrorOf([&] { Load(bytes); }), c.code) << c.what;
    }

    // The constructor is called directly because the Load helper would first create the file.
    EXPECT_EQ(FileErrorOf([] { VertexAnimation absent(String("absent.vertanim")); }), FileManagerException::FileNotFound);
    // The same timings ending above 0 load, as does clamping to a last time of 0.
    EXPECT_EQ(FileErrorOf([&] { Load(Timeline({-1.0f, 0.5f}, 1).Bytes()); }), -1);
    EXPECT_EQ(FileErrorOf([&] { Load(Timeline({-1.0f, 0.0f}, 0).Bytes()); }), -1);
}

TEST_F(VertexAnimationTest, EachLoadableLayoutHasItsVertexSizeAndFormatBits)
{
    // The three flags of a file, then the layout number, vertex size and format bits the reader
    // must derive from them.
    struct Row
    {
        uint32_t normal, textureCoordinate, colour;
        int layout;
        uint32_t size;
        uint32_t bits;
    };
    // The size is 12 for the position, plus 12 for a normal, 8 for texture coordinates and 4 for a
    // colour. The bits add up likewise: 0x01 position, 0x04 normal, 0x20 colour, 0x40 texture
    // coordinates. The last row has them all: 12 + 12 + 8 + 4 = 36 and 0x65. Layouts 0 and 6 are
    // both 24 bytes, so size alone does not identify a layout.
    const Row rows[] = {{0, 1, 1, 0, 24, 0x61}, {0, 0, 1, 3, 16, 0x21}, {0, 0, 0, 4, 12, 0x01},
                        {1, 0, 0, 6, 24, 0x05}, {1, 1, 0, 7, 32, 0x45}, {1, 1, 1, 8, 36, 0x65}};
    for (const Row& row : rows)
    {
        // Three vertices make the frame size differ from the vertex size by more than the 4 bytes
        // of the time: 24-byte vertices give 3 x 24 + 4 = 76.
        auto animation = Load(TwoFrames(row.normal, row.textureCoordinate, row.colour, 3).Bytes());
        EXPECT_EQ(animation->GetLayout(), row.layout);
        EXPECT_EQ(animation->GetVertexSize(), row.size) << row.layout;
        EXPECT_EQ(animation->GetFrameSize(), row.size * 3 + 4) << row.layout;
        EXPECT_EQ(animation->GetFormatBits(), row.bits) << row.layout;
        EXPECT_EQ(animation->GetVertexCount(), 3u);
    }
    // A normal and a colour without texture coordinates have no layout, which is reported as -1.
    // Layout 1 does have a size, although no row above loads it.
    EXPECT_EQ(VertexAnimation::GetLayout(1, 0, 1), -1);
    EXPECT_EQ(VertexAnimation::GetLayoutVertexSize(1), 20u) << "the table has nine sizes";
}

// A timeline and the steps to advance through it, with the direction, time and earlier key
// expected after the last step.
struct Step
{
    const char* what;
    std::vector<float> times;
    uint32_t endMode;
    std::vector<float> steps;
    uint32_t direction;
    float time;
    uint32_t frameA;
};

TEST_F(VertexAnimationTest, SelectsTheKeysAroundTheTimeInEachEndMode)
{
    constexpr uint32_t F = VertexAnimation::Forward;
    constexpr uint32_t B = VertexAnimation::Backward;
    // Loops drop whole periods: 7.25 - 3 x 2 = 1.25. Ping-pong reflects at the ends: 1.25 on a
    // length of 1 becomes 0.75 going back, and a further 1.0 reaches -0.25, which becomes 0.25
    // going forward. Its full cycle is twice the length, so on 0 to 2 a step of 5.5 leaves 1.5 and
    // one of 41 leaves 1, both on the forward half. A time exactly on a later key selects the pair
    // that ends there, hence frameA 0 at time 1.
    const Step cases[] = {
        {"between the second and third key", {0, 1, 2, 3}, 0, {1.5f}, F, 1.5f, 1},
        {"exactly on a key stays before it", {0, 1, 2, 3}, 0, {1.0f}, F, 1.0f, 0},
        {"clamp rests on the last key", {0, 1, 2}, 0, {1.5f, 5.0f}, F, 2.0f, 1},
        {"loop continues from the first key", {0, 1, 2}, 1, {2.5f}, F, 0.5f, 0},
        {"loop over several periods in one step", {0, 1, 2}, 1, {7.25f}, F, 1.25f, 1},
        {"ping-pong turns at the end", {0, 1}, 2, {1.25f}, B, 0.75f, 0},
        {"ping-pong turns forward below the start", {0, 1}, 2, {1.25f, 1.0f}, F, 0.25f, 0},
        {"ping-pong passing both ends in one step", {0, 1, 2}, 2, {5.5f}, F, 1.5f, 1},
        {"ping-pong far past both ends", {0, 1, 2}, 2, {41.0f}, F, 1.0f, 0},
        {"a step that is not a number changes nothing", {0, 1, 2}, 1,
         {0.5f, std::numeric_limits<float>::quiet_NaN()}, F, 0.5f, 0},
    };
    for (const Step& c : cases)
    {
        auto animation = Load(Timeline(c.times, c.endMode).Bytes());
        // A new state for each case, so no time or direction carries over from the case before.
        VertexAnimation::State state;
        for (float step : c.steps)
        {
            animation->Advance(state, step);
        }
        EXPECT_EQ(state.direction, c.direction) << c.what;
        EXPECT_FLOAT_EQ(state.time, c.time) << c.what;
        EXPECT_EQ(state.frameA, c.frameA) << c.what;
        // The pair stays in file order even while playing backward: after the turn at 1.25 the
        // keys are still 0 and 1, and only the time decreases.
        EXPECT_EQ(state.frameB, c.frameA + 1) << c.what;

        // Position x is the key's time, so the interpolated x is the time.
        float vertex[3] = {};
        // One position-only vertex is written, 12 bytes, which is exactly what the array holds.
        animation->Interpolate(state, vertex);
        EXPECT_FLOAT_EQ(vertex[0], c.time) << c.what;
    }
}

TEST_F(VertexAnimationTest, AShortLoopPeriodStillEndsEachStep)
{
    // Stepping back one period at a time would leave 0.25 unchanged for ever.
    auto animation = Load(Timeline({0.0f, 1e-30f}, 1).Bytes());
    // The last key, 1e-30, is above 0, so the loop is accepted. The second step starts from an
    // already wrapped time and must end as well.
    const VertexAnimation::State state = Run(*animation, {0.25f, 0.25f});
    // The time must lie within the one tiny period; where in it the remainder falls is left open.
    EXPECT_GE(state.time, 0.0f);
    EXPECT_LE(state.time, 1e-30f);
}

TEST_F(VertexAnimationTest, InterpolatesEachComponentOfTheLayout)
{
    // All components are on, so this is the 36-byte layout 8, and every kind of interpolation is
    // tested in one call.
    VertexAnimationFile file;
    file.normal = 1;
    file.textureCoordinate = 1;
    file.colour = 1;
    AnimatedVertex a;
    AnimatedVertex b;
    const float start[] = {0, 2, -4};
    const float end[] = {4, 2, 4};
    std::memcpy(a.position, start, sizeof(start));
    std::memcpy(b.position, end, sizeof(end));
    // Perpendicular unit normals make turning by an angle clearly different from blending the
    // components.
    a.normal[0] = 1, a.normal[1] = 0, a.normal[2] = 0;
    b.normal[0] = 0, b.normal[1] = 1, b.normal[2] = 0;
    a.colour = 0xFF000010;
    b.colour = 0x00FF0013;
    a.textureCoordinate[0] = 0, a.textureCoordinate[1] = 1;
    b.textureCoordinate[0] = 1, b.textureCoordinate[1] = 0;
    // A second vertex whose normals are nearly parallel.
    AnimatedVertex c = a;
    // The copies are taken before the normals are replaced, so the second vertex differs from the
    // first in its normals alone. Those are about 0.01 radians apart.
    AnimatedVertex d = b;
    c.normal[0] = 0, c.normal[1] = 0, c.normal[2] = 1;
    d.normal[0] = 0.01f, d.normal[1] = 0, d.normal[2] = 0.99995f;
    file.AddFrame(1.0f, {a, c});
    file.AddFrame(3.0f, {b, d});
    auto animation = Load(file.Bytes());

    VertexAnimation::State state;
    // The fraction is (1.5 - 1) / (3 - 1) = 0.25. The time is set directly, without Advance, so
    // the state keeps its initial keys, and the file has no other pair.
    state.time = 1.5f; // a quarter of the way
    // Has the members in the order the interpolated vertex has them: the colour comes before the
    // texture coordinates, as in the file.
    struct Out
    {
        float position[3];
        float normal[3];
        uint32_t colour;
        float textureCoordinate[2];
    };
    // Any padding would shift the second vertex away from byte 36, and the checks on out[1] would
    // read the wrong bytes.
    static_assert(sizeof(Out) == 36);
    Out out[2];
    animation->Interpolate(state, out);

    EXPECT_FLOAT_EQ(out[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(out[0].position[1], 2.0f);
    EXPECT_FLOAT_EQ(out[0].position[2], -2.0f);
    // A quarter of the 90 degrees from +x to +y.
    EXPECT_NEAR(out[0].normal[0], std::cos(0.3926991f), 1e-5f);
    // Blending the components and normalising would give about 0.949 and 0.316. Turning by 22.5
    // degrees gives 0.924 and 0.383, so the tolerance tells the two methods apart.
    EXPECT_NEAR(out[0].normal[1], std::sin(0.3926991f), 1e-5f);
    EXPECT_NEAR(out[0].normal[2], 0.0f, 1e-6f);
    // Each channel truncated: 255 x 3/4 = 191.25, 255 / 4 = 63.75, 16.75.
    EXPECT_EQ(out[0].colour, 0xBF3F0010u);
    EXPECT_FLOAT_EQ(out[0].textureCoordinate[0], 0.25f);
    EXPECT_FLOAT_EQ(out[0].textureCoordinate[1], 0.75f);
    // For nearly parallel normals frame A's normal is taken unchanged. Any blend at a quarter of
    // the way would give an x of about 0.0025, so the comparison is exact on purpose.
    EXPECT_EQ(out[1].normal[0], 0.0f) << "frame A's normal exactly";
    EXPECT_EQ(out[1].normal[1], 0.0f);
    EXPECT_EQ(out[1].normal[2], 1.0f);

    // Before the first key (a file whose first time is above 0) the colour
    // channels stay within their byte.
    state.time = 0.0f;
    // The fraction is now (0 - 1) / 2 = -0.5. Alpha would come to 255 + 127.5 = 382.5 and has to
    // be limited to 255, or it would overflow its byte. Blue is 16 - 1.5 = 14.5, truncated to 14.
    animation->Interpolate(state, out);
    EXPECT_EQ(out[0].colour >> 24, 0xFFu);
    EXPECT_EQ(out[0].colour & 0xFFu, 0x0Eu) << "16 - 3 / 2, truncated";
}

// Runs the manager on buffers of the recording device. The fixture holds one reference to each
// buffer it makes, so a count of 1 means that the manager holds none and 2 that an instance holds
// one.
class VertexAnimationManagerTest : public VertexAnimationTest
{
protected:
    // If the device does not start, the failed assertion keeps GoogleTest from running the test
    // body.
    void SetUp() override { ASSERT_TRUE(StartDevice()); }
    void TearDown() override
    {
        // The manager goes first, so its instances give up their buffers before the fixture does.
        // The declarations go last, since the buffers use them without holding a reference.
        manager.ReleaseAll();
        for (VertexBuffer* buffer : made)
        {
            VertexBufferContainer::GetInstance()->Release(buffer);
        }
        for (VertexDeclaration* declaration : declarations)
        {
            VertexDeclarationContainer::GetInstance()->Release(declaration);
        }
    }

    // A buffer does not count its declaration: the test holds each one.
    VertexDeclaration* Declaration(uint32_t bits)
    {
        // Each request is recorded, even for bits asked for before, so that TearDown makes one
        // release for each GetDeclaration.
        declarations.push_back(VertexDeclarationContainer::GetInstance()->GetDeclaration(bits));
        return declarations.back();
    }

    VertexBuffer* MakeBuffer(uint32_t bits, int count)
    {
        VertexBufferContainer* buffers = VertexBufferContainer::GetInstance();
        // The unique suffix lets a test make several buffers without their names clashing.
        VertexBuffer* buffer = buffers->Create(String("VB") + buffers->GetUniqueSuffix(), String(""));
        EXPECT_TRUE(buffer->Create(count, Declaration(bits), false));
        made.push_back(buffer);
        return buffer;
    }

    // Copies the whole buffer as floats, vertex after vertex: with position only, index 3 is the x
    // of the second vertex. If the lock fails the result is all zeros and the test is marked as
    // failed.
    std::vector<float> Read(VertexBuffer* buffer)
    {
        std::vector<float> floats(buffer->GetMemorySize() / 4);
        const void* data = buffer->LockAll();
        EXPECT_NE(data, nullptr);
        if (data != nullptr)
        {
            std::memcpy(floats.data(), data, floats.size() * 4);
        }
        buffer->Unlock();
        return floats;
    }

    // The file takes the animation's name, so loading the same name on another level overwrites
    // the file but not the animation already loaded from it.
    VertexAnimation* LoadInto(const std::string& name, const VertexAnimationFile& file)
    {
        test::WriteTextFile(name + ".vertanim", file.Bytes());
        return manager.Load(String(name.c_str()), String((name + ".vertanim").c_str()));
    }

    // Two vertices moving from x = 0 to x = 10 over one second.
    static VertexAnimationFile Slide(uint32_t endMode = 0)
    {
        // x and y move together and z stays 0. In a position-only buffer, indices 0, 1, 3 and 4
        // therefore hold the same value at any time.
        VertexAnimationFile file;
        file.endMode = endMode;
        AnimatedVertex right;
        right.position[0] = 10.0f;
        right.position[1] = 10.0f;
        file.AddFrame(0.0f, {AnimatedVertex(), AnimatedVertex()});
        file.AddFrame(1.0f, {right, right});
        return file;
    }

    VertexAnimationManager manager;
    std::vector<VertexBuffer*> made;
    std::vector<VertexDeclaration*> declarations;
};

TEST_F(VertexAnimationManagerTest, RefusesABufferOfAnotherLayoutOrCountAndTakesNoReference)
{
    VertexAnimation* animation = LoadInto("slide", TwoFrames(1, 0, 0, 4)); // position and normal, 24 bytes
    struct Case
    {
        const char* what;
        uint32_t bits;
        int count;
    };
    // The animation has bits 0x05, 24-byte vertices and 4 of them. The last case agrees in size
    // and count, with 12 + 8 + 4 = 24 bytes, so only a comparison of the format itself can refuse
    // it.
    const Case cases[] = {
        {"another vertex count", 0x05, 3},
        {"another vertex size", 0x45, 4},
        {"the same size in another layout", 0x61, 4},
    };
    for (const Case& c : cases)
    {
        VertexBuffer* buffer = MakeBuffer(c.bits, c.count);
        bool refused = false;
        try
        {
            manager.AddInstance(buffer, animation);
        }
        catch (VertexAnimationException::type code)
        {
            // Another code of the same exception type leaves this false, so the case fails below.
            refused = code == VertexAnimationException::Incompatible;
            EXPECT_STREQ(VertexAnimationException::GetMessage(code), "Vertex buffer is incompatible with animation");
        }
        EXPECT_TRUE(refused) << c.what;
        // A refusal must leave the count at the fixture's own reference; one taken before the
        // check and not given back would show here as 2.
        EXPECT_EQ(buffer->GetReferenceCount(), 1) << c.what;
    }
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
    VertexBuffer* fits = MakeBuffer(0x05, 4);
    EXPECT_NO_THROW(manager.AddInstance(fits, animation));
    // A missing buffer is refused with the exception of the animations, not dereferenced.
    EXPECT_THROW(manager.AddInstance(nullptr, animation), VertexAnimationException::type);
}

TEST_F(VertexAnimationManagerTest, WritesTheInterpolatedFramesIntoTheBufferEachUpdate)
{
    VertexAnimation* slide = LoadInto("slide", Slide());
    VertexBuffer* buffer = MakeBuffer(0x01, 2);
    manager.AddInstance(buffer, slide);
    // One reference is the fixture's and the other the instance's, which keeps the buffer alive
    // while it is being animated.
    EXPECT_EQ(buffer->GetReferenceCount(), 2);

    manager.Update(0.25f);
    // A quarter of the way from 0 to 10 is 2.5. Index 4 is the y of the second vertex, so both
    // vertices are seen to be written.
    std::vector<float> vertices = Read(buffer);
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_FLOAT_EQ(vertices[0], 2.5f);
    EXPECT_FLOAT_EQ(vertices[4], 2.5f);
    manager.Update(5.0f);
    EXPECT_FLOAT_EQ(Read(buffer)[3], 10.0f) << "clamped on the last frame";

    // Starting again replaces and restarts, with still one reference.
    VertexAnimation* looped = LoadInto("looped", Slide(1));
    // The buffer already has an instance, so each of these calls replaces one. The old reference
    // must be balanced against the new, or the count would grow to 4.
    manager.AddInstance(buffer, looped);
    manager.AddInstance(buffer, slide);
    EXPECT_EQ(buffer->GetReferenceCount(), 2);
    EXPECT_EQ(manager.FindInstance(buffer)->animation, slide);
    EXPECT_EQ(manager.FindInstance(buffer)->state.time, 0.0f);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(Read(buffer)[0], 5.0f);

    // Stopped, the buffer keeps its last vertices and its reference goes.
    manager.RemoveInstance(buffer);
    // The second removal finds no instance and must do nothing; releasing again would take away
    // the fixture's own reference.
    manager.RemoveInstance(buffer);
    EXPECT_EQ(buffer->GetReferenceCount(), 1);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(Read(buffer)[0], 5.0f);
}

TEST_F(VertexAnimationManagerTest, StopsABufferMadeAgainInAnotherLayoutRatherThanWritePastIt)
{
    VertexBuffer* buffer = MakeBuffer(0x21, 2); // position and colour, 16 bytes
    VertexAnimationFile coloured = Slide();
    // The file needs its colour flag to fit a buffer with bits 0x21; without it AddInstance would
    // refuse the pair at once.
    coloured.colour = 1;
    manager.AddInstance(buffer, LoadInto("coloured", coloured));
    // The same buffer made again, smaller: one vertex of position only.
    ASSERT_TRUE(buffer->Create(1, Declaration(0x01), false));
    // A frame of this animation is 2 x 16 = 32 bytes of vertices and the buffer now holds 12. The
    // fit checked by AddInstance no longer holds, so Update has to check it again before writing.
    manager.Update(0.5f);
    EXPECT_EQ(manager.GetInstanceCount(), 0u);
    EXPECT_EQ(buffer->GetReferenceCount(), 1);
    EXPECT_TRUE(LogHas("Error: VertexAnimationManager::Update(), vertex buffer " + std::string(buffer->GetName().GetText()) +
                       " no longer fits its animation, the animation is stopped\r\n"));
    // At 0.5 s the interpolated x would be 5, so a 0 shows that the check came before the write.
    EXPECT_EQ(Read(buffer)[0], 0.0f) << "nothing written";
}

TEST_F(VertexAnimationManagerTest, LevelsKeepTheirNamesAndAPopStopsTheirInstancesAndIdentifiers)
{
    manager.PushHeap();
    VertexAnimation* older = LoadInto("slide", Slide());
    const int32_t olderId = manager.GetIdentifier(older);
    EXPECT_EQ(olderId, 1);
    // A name may not repeat within a level, but the next level below may use it again. The refused
    // load uses up no identifier, as the next animation gets 2.
    EXPECT_THROW(LoadInto("slide", Slide()), NamedHeapObjectManagerException::type) << "the name is taken";

    manager.PushHeap();
    VertexAnimation* newer = LoadInto("slide", Slide(1));
    VertexAnimation* own = LoadInto("own", Slide());
    const int32_t newerId = manager.GetIdentifier(newer);
    EXPECT_EQ(newerId, 2);
    // The lookup by name returns the older animation although the newer one is on the top level;
    // the newer one is reached by its pointer or its identifier.
    EXPECT_EQ(manager.Get("slide"), older) << "the bottom level first";
    EXPECT_EQ(manager.GetByIdentifier(newerId), newer);

    VertexBuffer* first = MakeBuffer(0x01, 2);
    VertexBuffer* second = MakeBuffer(0x01, 2);
    // One instance for an animation of each level, so that the pop can be seen to stop one and
    // keep the other.
    manager.AddInstance(first, older);
    manager.AddInstance(second, own);
    manager.PopHeap();
    EXPECT_EQ(manager.GetInstanceCount(), 1u);
    EXPECT_EQ(manager.FindInstance(second), nullptr);
    EXPECT_EQ(second->GetReferenceCount(), 1);
    // From here newer belongs to no level, and the test uses the pointer only as a value to look
    // up. The answer 0 is no valid identifier, which is why GetByIdentifier(0) throws as well.
    EXPECT_EQ(manager.GetIdentifier(newer), 0);
    EXPECT_THROW(manager.GetByIdentifier(newerId), NamedHeapObjectManagerException::type);
    EXPECT_THROW(manager.GetByIdentifier(0), NamedHeapObjectManagerException::type);
    EXPECT_EQ(manager.GetByIdentifier(olderId), older);
    // The buffer would fit this animation in layout and count, so the refusal has to come from the
    // lookup in the levels, and its exception type differs from that of an incompatible buffer.
    EXPECT_THROW(manager.AddInstance(second, newer), NamedHeapObjectManagerException::type)
        << "an animation no level holds";

    // The identifiers so far were 1 for older, 2 for newer and 3 for own, which received one
    // without being asked for it. The pop frees neither 2 nor 3 for use again, so an old
    // identifier cannot come to mean a different animation.
    VertexAnimation* later = LoadInto("later", Slide());
    EXPECT_EQ(manager.GetIdentifier(later), 4) << "an identifier is never handed out twice";
}

} // namespace
} // namespace velmar
