// NativeScriptFixture: a script system with the library's bindings (the
// ScriptLibraryFixture) that compiles ZelScript sources through the world
// loader and runs a function frame by frame, as a world's entity would,
// returning every log line of the run (the script's prints, the natives'
// warnings and a halt's lines) without their "\r".
#pragma once

#include "ScriptLibraryFixture.h"

#include "Foundation/FileTestFolder.h"
#include "Script/ZelScriptWorldLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace velmar::test
{

class NativeScriptFixture : public ScriptLibraryFixture
{
protected:
    // Compiles and links the source as one more script file; "" or the
    // loader's message.
    std::string Load(const std::string& source)
    {
        const std::string path = "ZelScripts/Natives" + std::to_string(loads++) + ".zelscript";
        WriteTextFile(path, source);
        std::vector<String> scriptFiles = {String(path.c_str())};
        const size_t before = NewLog().size();
        return ZelScriptWorldLoader::Load(scriptFiles) ? std::string() : NewLog().substr(before);
    }

    // Runs the function one update a frame until it stops (at most frames
    // updates); beforeFrame (frame number) runs before each update.
    std::vector<std::string> Run(const char* function, const std::function<void(int)>& beforeFrame = nullptr,
                                 int frames = 100)
    {
        const size_t before = NewLog().size();
        ZelScriptProcessor& processor = NewProcessor();
        processor.Call(&Function(function));
        for (int frame = 0; frame < frames && !processor.IsStopped(); ++frame)
        {
            if (beforeFrame)
            {
                beforeFrame(frame);
            }
            processor.Update(nullptr, 1.0f / 60.0f);
        }
        EXPECT_TRUE(processor.IsStopped()) << "still running after " << frames << " frames";
        halted = processor.IsHalted();
        std::vector<std::string> lines;
        std::istringstream logged(NewLog().substr(before));
        for (std::string line; std::getline(logged, line);)
        {
            if (!line.empty() && line.back() == '\r')
            {
                line.pop_back();
            }
            if (line.rfind("**** ZelScriptProcessor", 0) != 0)
            {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The message of the one native call, as a script halting in it logs it.
    std::string HaltOf(const char* native, std::initializer_list<Variable*> arguments)
    {
        const size_t before = NewLog().size();
        ZelScriptProcessor& processor = CallNative(native, arguments);
        if (!processor.IsHalted())
        {
            return "";
        }
        const std::string logged = NewLog().substr(before);
        const std::string marker = std::string("halted in function ") + native + ", ";
        const size_t at = logged.find(marker);
        if (at == std::string::npos)
        {
            return logged;
        }
        const size_t start = at + marker.size();
        return logged.substr(start, logged.find("\r\n", start) - start);
    }

    int loads = 0;
    bool halted = false;
};

} // namespace velmar::test
