// CommandOutput: the standard output of a shell command (xdotool, in the
// window tests), without its last line end; empty when it cannot be run.
#pragma once

#include <cstdio>
#include <string>

namespace velmar::test
{

inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        {
            output += buffer;
        }
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
    {
        output.pop_back();
    }
    return output;
}

} // namespace velmar::test
