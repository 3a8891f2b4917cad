// quillon-zel: compiles, links and runs ZelScript files without a window.
//
//   quillon-zel [--function NAME] [--frames N] FILE...
//
// Every FILE is compiled in order, as loose files (no packs are mounted),
// by the same pass that loads a world's scripts: a file's include lines add
// "ZelScripts/" + name + ".zelscript", found from the current folder, as
// the player finds them from its own. The files are then linked, and the
// function NAME (default Main) runs on a state entity, one update a frame
// with a fixed time step of 1/60 s, until its script stops or halts or N
// frames (default 10000) have passed. The natives are the script function
// library's, as the player registers them.
//
// The run log goes to standard output, line by line as the player writes
// "Run.log" (no file is written); the runner's own complaints go to
// standard error. Exits with 0 when the script ended without a halt (or was
// still running after N frames), 1 on a usage, compile, link or script
// error.
#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/QuitOnEscape.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/String.h"
#include "Foundation/VariableContainer.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptProcessor.h"
#include "Script/ZelScriptSystem.h"
#include "Script/ZelScriptWorldLoader.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"
#include "World/Entity.h"
#include "World/EntityContainer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using namespace velmar;

constexpr int DefaultFrames = 10000;
constexpr float TimeStep = 1.0f / 60.0f;
// The log's name; the file manager below keeps it off the disk.
constexpr const char* LogName = "quillon-zel.log";

// Where the runner's own messages go: standard error as it was at start,
// before standard error was made the log's channel to standard output.
FILE* complaints = stderr;

int Usage()
{
    std::fprintf(complaints, "usage: quillon-zel [--function NAME] [--frames N] FILE...\n");
    return 1;
}

// The log writes every line to its file and to standard error. Standard
// error is joined to standard output, and the file copy is dropped here,
// so each line reaches standard output once and nothing is written to disk.
class StandardOutputFileManager : public PCFileManager
{
public:
    bool Delete(const char* path) override
    {
        return IsLog(path) ? true : PCFileManager::Delete(path);
    }

    bool AppendFormatted(const char* path, const char* format, ...) override __attribute__((format(printf, 3, 4)))
    {
        if (IsLog(path))
        {
            return true;
        }
        char text[LogFile::LineBufferSize];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        return PCFileManager::AppendFormatted(path, "%s", text);
    }

private:
    static bool IsLog(const char* path) { return path != nullptr && std::strcmp(path, LogName) == 0; }
};

struct Options
{
    std::string function = "Main";
    long frames = DefaultFrames;
    std::vector<std::string> files;
};

bool ParseFrames(const char* text, long& frames)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || value < 0)
    {
        return false;
    }
    frames = value;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--function" && i + 1 < argc && argv[i + 1][0] != 0)
        {
            options.function = argv[++i];
        }
        else if (argument == "--frames" && i + 1 < argc)
        {
            if (!ParseFrames(argv[++i], options.frames))
            {
                std::fprintf(complaints, "quillon-zel: --frames takes a whole number of frames, not %s\n", argv[i]);
                return false;
            }
        }
        else if (argument.rfind("--", 0) == 0)
        {
            return false;
        }
        else
        {
            options.files.push_back(argument);
        }
    }
    return !options.files.empty();
}

int Run(const Options& options)
{
    StandardOutputFileManager files;
    // Loose files only: a pack in the current folder must not stand in for
    // the file the author named.
    files.SetPackEnabled(false);
    LogFile log(LogName);
    ResourceManager registry;
    VariableContainer globals;
    ScriptLibraryBindings library;
    ZelScriptSystem scripts(&library);
    EntityContainer entities;

    std::vector<String> scriptFiles;
    for (const std::string& file : options.files)
    {
        scriptFiles.push_back(String(file.c_str()));
    }
    if (!ZelScriptWorldLoader::Load(scriptFiles))
    {
        return 1;
    }
    const String functionName(options.function.c_str());
    if (scripts.GetFunctions().Find(functionName) == nullptr)
    {
        LogLine("Error: quillon-zel, there is no function %s to run\r\n", functionName.GetText());
        return 1;
    }

    Entity* entity = entities.Create("quillon-zel", "Entity");
    if (entity == nullptr || !entity->SetFunction(functionName))
    {
        return 1;
    }
    long frame = 0;
    const ZelScriptProcessor* processor = entity->GetScriptProcessor();
    for (; frame < options.frames && !processor->IsStopped() && !processor->IsHalted(); ++frame)
    {
        entity->Update(TimeStep);
    }
    const bool halted = processor->IsHalted() || scripts.GetError();
    if (!halted && !processor->IsStopped())
    {
        std::fprintf(complaints, "quillon-zel: %s still running after %ld frames\n", functionName.GetText(), frame);
    }
    entities.Release(entity);
    return halted ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Keep the real standard error for the runner's own messages, then make
    // standard error the log's way to standard output.
    const int savedError = dup(STDERR_FILENO);
    if (savedError >= 0)
    {
        if (FILE* saved = fdopen(savedError, "w"))
        {
            std::setvbuf(saved, nullptr, _IONBF, 0);
            complaints = saved;
        }
    }
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        return Usage();
    }
    std::fflush(stdout);
    if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
    {
        std::fprintf(complaints, "quillon-zel: cannot send the log to standard output\n");
        return 1;
    }
    SetQuitOnEscape(false);
    const int status = Run(options);
    std::fflush(stdout);
    std::fflush(complaints);
    return status;
}
