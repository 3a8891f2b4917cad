// GLPixelFixture: the graphics device on the real OpenGL device, in a hidden
// SDL window, for tests that read pixels back. They need a display (make test
// runs them under Xvfb); without one every test of the fixture is skipped.
//
// Use:
//   class MyPixelTest : public test::GLPixelFixture
//   {
//   protected:
//       MyPixelTest() : GLPixelFixture(128, 128) {}  // window size; 64 x 64 by default
//       void SetUp() override
//       {
//           GLPixelFixture::SetUp();
//           if (!Ready())
//               return;
//           ... // the test's own set-up, on graphics / gl / backBuffer
//       }
//       void TearDown() override
//       {
//           ... // release what the test made, while the device is still up
//           GLPixelFixture::TearDown();
//       }
//   };
//
// SetUp starts SDL's video, opens the window with its GL context, makes the
// GLDevice and the D3DGraphicsDevice on it (MakeDevice) and initialises it, in a fresh
// temporary folder with a real file manager, run log ("Run.log", read with
// LogText()) and handle registry. TearDown releases the graphics device, then
// the window, then SDL. The members a test works on: graphics (the
// D3DGraphicsDevice), gl (its GLDevice), backBuffer (the back buffer's render
// target), windowWidth and windowHeight. ReadBackBuffer() returns the back
// buffer as drawn so far (call it after the frame's EndRender); Picture's
// accessors take x, y from the top left, and Near compares R, G, B within a
// tolerance.
#pragma once

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/Matrix4.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/GLDevice.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmar::test
{

using Rgb = std::array<int, 3>;

// Pixels read back: B, G, R, A in memory, top row first.
struct Picture
{
    std::vector<uint8_t> bytes;
    int pitch = 0;
    int width = 0;
    int height = 0;

    int Blue(int x, int y) const { return Byte(x, y, 0); }
    int Green(int x, int y) const { return Byte(x, y, 1); }
    int Red(int x, int y) const { return Byte(x, y, 2); }
    int Alpha(int x, int y) const { return Byte(x, y, 3); }
    Rgb At(int x, int y) const { return {Red(x, y), Green(x, y), Blue(x, y)}; }

private:
    int Byte(int x, int y, int channel) const
    {
        return bytes[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x) * 4 +
                     static_cast<size_t>(channel)];
    }
};

inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance)
{
    for (size_t k = 0; k < 3; ++k)
    {
        if (std::abs(actual[k] - expected[k]) > tolerance)
        {
            return ::testing::AssertionFailure() << "R,G,B " << actual[0] << "," << actual[1] << "," << actual[2]
                                                 << " expected " << expected[0] << "," << expected[1] << ","
                                                 << expected[2] << " within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

class GLPixelFixture : public ::testing::Test
{
protected:
    explicit GLPixelFixture(int width = 64, int height = 64) : windowWidth(width), windowHeight(height) {}

    void SetUp() override
    {
        // Without a session bus, libdbus (which SDL asks about the screen
        // saver and input methods) tries to launch one and leaks what it
        // read, which the leak check counts as a failure.
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            GTEST_SKIP() << "no display for the OpenGL device: " << SDL_GetError();
        }
        videoStarted = true;
        window = SDL_CreateWindow("pixels", 0, 0, windowWidth, windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        graphics = MakeDevice();
        ASSERT_TRUE(graphics->Initialise()) << LogText();
        gl = static_cast<GLDevice*>(graphics->GetDevice());
        backBuffer = RenderTargetContainer::GetInstance()->GetBackBuffer();
    }

    void TearDown() override
    {
        gl = nullptr;
        backBuffer = nullptr;
        graphics.reset();
        if (window != nullptr)
        {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (videoStarted)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_Quit();
            videoStarted = false;
        }
    }

    // The device is up: a derived SetUp goes on only when this holds.
    bool Ready() const { return gl != nullptr && !IsSkipped() && !HasFatalFailure(); }

    // The graphics device SetUp initialises, on a new GLDevice in window; a
    // test that needs another kind (the shader switch on, say) makes it here.
    virtual std::unique_ptr<D3DGraphicsDevice> MakeDevice()
    {
        return std::make_unique<D3DGraphicsDevice>(window, false, windowWidth, windowHeight, false,
                                                   std::make_unique<GLDevice>());
    }

    // The camera the model tests share: at the origin looking along +z with
    // 90 degrees, so that at depth d the view spans -d to d in x and y.
    static void LookAlongZ(RenderStateManager* states)
    {
        Matrix4 projection;
        projection.PerspectiveFov(1.5707964f, 1.0f, 1.0f, 100.0f);
        states->SetProjectionMatrix(projection);
        states->SetViewMatrix(Matrix4());
    }

    Picture ReadBackBuffer()
    {
        Picture picture;
        picture.width = windowWidth;
        picture.height = windowHeight;
        DeviceSurface surface = DeviceSurface::None;
        EXPECT_EQ(gl->GetBackBuffer(0, 0, surface), DeviceResult::Ok);
        LockedRect locked;
        const DeviceResult lockResult = gl->LockSurface(surface, locked, DeviceLock::ReadOnly);
        EXPECT_EQ(lockResult, DeviceResult::Ok);
        if (lockResult != DeviceResult::Ok || locked.bits == nullptr)
        {
            // A black picture of the right size, so that the checks that
            // follow fail on their values rather than read out of bounds.
            picture.pitch = windowWidth * 4;
            picture.bytes.assign(static_cast<size_t>(picture.pitch) * static_cast<size_t>(windowHeight), 0);
            gl->ReleaseSurface(surface);
            return picture;
        }
        picture.pitch = locked.pitch;
        const auto* bytes = static_cast<const uint8_t*>(locked.bits);
        picture.bytes.assign(bytes, bytes + static_cast<size_t>(locked.pitch) * static_cast<size_t>(windowHeight));
        gl->UnlockSurface(surface);
        gl->ReleaseSurface(surface);
        return picture;
    }

    static std::string LogText() { return ReadTextFile("Run.log"); }

    const int windowWidth;
    const int windowHeight;
    FileTestFolder folder;
    PCFileManager files;
    LogFile log{"Run.log"};
    ResourceManager resources;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    std::unique_ptr<D3DGraphicsDevice> graphics;
    GLDevice* gl = nullptr;
    RenderTarget* backBuffer = nullptr;
};

// The OpenGL device, which a test can report lost as the runtime would, and
// then let be reset.
class LosableGLDevice : public GLDevice
{
public:
    void Lose() { SetCooperativeLevel(DeviceResult::DeviceLost); }
    void AllowReset() { SetCooperativeLevel(DeviceResult::DeviceNotReset); }
};

// A pixel fixture (Base) whose graphics device runs on a LosableGLDevice,
// losable, for the tests of a device loss and its reset.
template <class Base>
class LosableDeviceFixture : public Base
{
protected:
    std::unique_ptr<D3DGraphicsDevice> MakeDevice() override
    {
        auto device = std::make_unique<LosableGLDevice>();
        losable = device.get();
        return std::make_unique<D3DGraphicsDevice>(this->window, false, this->windowWidth, this->windowHeight, false,
                                                   std::move(device));
    }

    LosableGLDevice* losable = nullptr;
};

} // namespace velmar::test
