// GraphicsTestFixture: a graphics device on a RecordingDevice, in a fresh
// temporary folder with a real file manager, run log and handle registry.
//
// A test prepares the recording device (failures, caps, window size) through
// Device() before StartDevice, then reads the calls through Calls(), which
// stays valid after the device is gone, and the run log through LogText().
#pragma once

#include "Foundation/FileTestFolder.h"
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/RecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmar::test
{

class GraphicsTest : public ::testing::Test
{
protected:
    GraphicsTest()
        : log(std::make_unique<LogFile>("Run.log")), pending(std::make_unique<RecordingDevice>()),
          recorder(pending.get()), calls(recorder->GetLog())
    {
    }

    ~GraphicsTest() override { graphics.reset(); }

    // The recording device; valid until the graphics device is released.
    RecordingDevice& Device() { return *recorder; }
    RecordedCalls& Calls() { return *calls; }

    bool StartDevice(bool fullscreen = false, int width = 1024, int height = 768, bool vsync = false)
    {
        graphics = std::make_unique<D3DGraphicsDevice>(nullptr, fullscreen, width, height, vsync, std::move(pending));
        return graphics->Initialise();
    }

    void StopDevice() { graphics.reset(); }

    std::string LogText() const { return ReadTextFile("Run.log"); }

    bool LogHas(const std::string& line) const { return LogText().find(line) != std::string::npos; }

    size_t LogCount(const std::string& line) const
    {
        const std::string text = LogText();
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        {
            ++count;
        }
        return count;
    }

    FileTestFolder folder;
    PCFileManager files;
    std::unique_ptr<LogFile> log;
    ResourceManager resources;
    std::unique_ptr<RecordingDevice> pending;
    RecordingDevice* recorder;
    std::shared_ptr<RecordedCalls> calls;
    std::unique_ptr<D3DGraphicsDevice> graphics;
};

} // namespace velmar::test
