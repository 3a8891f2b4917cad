// quillon-bench: times the script VM against Lua 5.4 on the same programs.
//
//   quillon-bench [--repeat N] [--lua PROGRAM] [--function NAME] FOLDER
//
// Every NAME.zelscript in FOLDER that has a NAME.lua beside it is one
// benchmark, taken in name order. The ZelScript program is compiled and
// linked once, in an engine of its own (the runner's parts: loose files,
// the run log, the handle registry, the globals, the script system with the
// script function library, the entity container); that time is reported on
// its own and never counted. Then, N times (default 5), the function NAME
// (default Main) runs on a fresh entity, updated until its script stops,
// and the Lua program runs once, each pair in turn so that both see the
// same machine. Both sides count process CPU time around the work alone:
// the driver around the updates, the Lua program around its own call with
// os.clock, printing "result <value>" and "time <seconds>".
//
// The last line a ZelScript run prints must equal Lua's result: a
// benchmark that computes something else is no comparison. One line per
// program (medians, "ratio X.XX" = ZelScript time / Lua time), then the
// worst ratio. Exits with 0, or 1 when a program fails to build or run, or
// the results differ.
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

#include "BenchTiming.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using velmar::bench::CpuSeconds;
using velmar::bench::Median;

using namespace velmar;

constexpr float TimeStep = 1.0f / 60.0f;
// A benchmark that has not stopped after this many frames is broken.
constexpr int FrameLimit = 100000;
constexpr const char* LogName = "quillon-bench.log";

// Standard error as it was at start; the process's own standard error is
// then sent to /dev/null (see main).
int realError = STDERR_FILENO;
FILE* complaints = stderr;

// The run log, kept in memory: what the scripts print is read back from it.
class CapturingFileManager : public PCFileManager
{
public:
    bool Delete(const char* path) override { return IsLog(path) ? true : PCFileManager::Delete(path); }

    bool AppendFormatted(const char* path, const char* format, ...) override __attribute__((format(printf, 3, 4)))
    {
        char text[LogFile::LineBufferSize];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        if (IsLog(path))
        {
            captured += text;
            return true;
        }
        return PCFileManager::AppendFormatted(path, "%s", text);
    }

    std::string captured;

private:
    static bool IsLog(const char* path) { return path != nullptr && std::strcmp(path, LogName) == 0; }
};

// The last non-empty line of a text, without its line end.
std::string LastLine(const std::string& text)
{
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos)
    {
        return "";
    }
    const size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

struct Options
{
    int repeat = 5;
    std::string lua = "lua5.4";
    std::string function = "Main";
    std::string folder;
};

struct Measurement
{
    bool ok = false;
    double seconds = 0.0;
    std::string result;
    std::string error;
};

// One ZelScript program in an engine of its own, built once, run many times.
class ZelScriptBench
{
public:
    explicit ZelScriptBench(const std::string& path) : log(LogName)
    {
        files.SetPackEnabled(false);
        std::vector<String> scriptFiles{String(path.c_str())};
        const double start = CpuSeconds();
        built = ZelScriptWorldLoader::Load(scriptFiles);
        buildSeconds = CpuSeconds() - start;
        if (!built)
        {
            buildError = LastLine(files.captured);
        }
    }

    bool IsBuilt() const { return built; }
    const std::string& GetBuildError() const { return buildError; }
    double GetBuildSeconds() const { return buildSeconds; }

    Measurement Run(const std::string& functionName)
    {
        Measurement out;
        if (scripts.GetFunctions().Find(String(functionName.c_str())) == nullptr)
        {
            out.error = "there is no function " + functionName;
            return out;
        }
        const std::string entityName = "bench" + std::to_string(++runs);
        Entity* entity = entities.Create(entityName.c_str(), "Entity");
        if (entity == nullptr)
        {
            out.error = "cannot create an entity";
            return out;
        }
        const size_t logBefore = files.captured.size();
        const double start = CpuSeconds();
        bool started = entity->SetFunction(String(functionName.c_str()));
        const ZelScriptProcessor* processor = entity->GetScriptProcessor();
        int frame = 0;
        for (; started && frame < FrameLimit && !processor->IsStopped() && !processor->IsHalted(); ++frame)
        {
            entity->Update(TimeStep);
        }
        out.seconds = CpuSeconds() - start;
        const std::string printed = files.captured.substr(logBefore);
        if (!started || processor == nullptr || processor->IsHalted() || scripts.GetError())
        {
            out.error = "the script halted: " + LastLine(printed);
        }
        else if (!processor->IsStopped())
        {
            out.error = "the script was still running after " + std::to_string(frame) + " frames";
        }
        else
        {
            out.ok = true;
            out.result = LastLine(printed);
        }
        entities.Release(entity);
        return out;
    }

private:
    CapturingFileManager files;
    LogFile log;
    ResourceManager registry;
    VariableContainer globals;
    ScriptLibraryBindings library;
    ZelScriptSystem scripts{&library};
    EntityContainer entities;
    bool built = false;
    std::string buildError;
    double buildSeconds = 0.0;
    int runs = 0;
};

// Runs the Lua program (no shell: the path is an argument, never a command
// line) and reads its "result" and "time" lines.
Measurement RunLua(const std::string& lua, const std::string& path)
{
    Measurement out;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        out.error = std::string("pipe: ") + std::strerror(errno);
        return out;
    }
    const pid_t child = fork();
    if (child < 0)
    {
        out.error = std::string("fork: ") + std::strerror(errno);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return out;
    }
    if (child == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(realError, STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execlp(lua.c_str(), lua.c_str(), path.c_str(), static_cast<char*>(nullptr));
        std::fprintf(stderr, "quillon-bench: cannot run %s: %s\n", lua.c_str(), std::strerror(errno));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        out.error = lua + " failed on " + path;
        return out;
    }
    bool haveTime = false;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.rfind("result ", 0) == 0)
        {
            out.result = line.substr(7);
        }
        else if (line.rfind("time ", 0) == 0)
        {
            char* parsed = nullptr;
            out.seconds = std::strtod(line.c_str() + 5, &parsed);
            haveTime = parsed != line.c_str() + 5;
        }
    }
    if (!haveTime || out.result.empty())
    {
        out.error = path + " printed no \"result\" and \"time\" lines";
        return out;
    }
    out.ok = true;
    return out;
}

int Usage()
{
    std::fprintf(complaints, "usage: quillon-bench [--repeat N] [--lua PROGRAM] [--function NAME] FOLDER\n");
    return 1;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--repeat" && i + 1 < argc)
        {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != 0 || value < 1 || value > 1000)
            {
                return false;
            }
            options.repeat = static_cast<int>(value);
        }
        else if (argument == "--lua" && i + 1 < argc)
        {
            options.lua = argv[++i];
        }
        else if (argument == "--function" && i + 1 < argc)
        {
            options.function = argv[++i];
        }
        else if (argument.rfind("--", 0) == 0 || !options.folder.empty())
        {
            return false;
        }
        else
        {
            options.folder = argument;
        }
    }
    return !options.folder.empty();
}

// The benchmark names: NAME.zelscript files with a NAME.lua beside them.
std::vector<std::string> FindPrograms(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        const std::filesystem::path& path = entry.path();
        if (path.extension() == ".zelscript" && std::filesystem::exists(path.parent_path() / (path.stem().string() + ".lua")))
        {
            names.push_back(path.stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

int RunAll(const Options& options)
{
    const std::vector<std::string> names = FindPrograms(options.folder);
    if (names.empty())
    {
        std::fprintf(complaints, "quillon-bench: no NAME.zelscript with a NAME.lua in %s\n", options.folder.c_str());
        return 1;
    }
    bool failed = false;
    double worst = 0.0;
    std::string worstName;
    for (const std::string& name : names)
    {
        const std::string base = (std::filesystem::path(options.folder) / name).string();
        ZelScriptBench bench(base + ".zelscript");
        if (!bench.IsBuilt())
        {
            std::printf("%-12s cannot be built: %s\n", name.c_str(), bench.GetBuildError().c_str());
            failed = true;
            continue;
        }
        std::vector<double> zelTimes;
        std::vector<double> luaTimes;
        std::string problem;
        std::string zelResult;
        std::string luaResult;
        for (int i = 0; i < options.repeat && problem.empty(); ++i)
        {
            const Measurement zel = bench.Run(options.function);
            const Measurement lua = RunLua(options.lua, base + ".lua");
            if (!zel.ok)
            {
                problem = "ZelScript: " + zel.error;
            }
            else if (!lua.ok)
            {
                problem = "Lua: " + lua.error;
            }
            else if (zel.result != lua.result)
            {
                problem = "the results differ: ZelScript " + zel.result + ", Lua " + lua.result;
            }
            zelTimes.push_back(zel.seconds);
            luaTimes.push_back(lua.seconds);
            zelResult = zel.result;
            luaResult = lua.result;
        }
        if (!problem.empty())
        {
            std::printf("%-12s %s\n", name.c_str(), problem.c_str());
            failed = true;
            continue;
        }
        const double zelMedian = Median(zelTimes);
        const double luaMedian = Median(luaTimes);
        const double ratio = luaMedian > 0.0 ? zelMedian / luaMedian : 0.0;
        std::printf("%-12s zelscript %8.4f s   lua %8.4f s   ratio %.2f   (result %s; compile and link %.1f ms, not counted)\n",
                    name.c_str(), zelMedian, luaMedian, ratio, zelResult.c_str(), bench.GetBuildSeconds() * 1000.0);
        std::fflush(stdout);
        if (ratio > worst)
        {
            worst = ratio;
            worstName = name;
        }
    }
    if (!worstName.empty())
    {
        std::printf("worst ratio %.2f (%s), medians of %d runs\n", worst, worstName.c_str(), options.repeat);
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        return Usage();
    }
    // The run log copies every line to standard error; the scripts' output
    // is read from the log itself, so that copy is dropped. The driver's own
    // complaints keep the real standard error.
    const int savedError = dup(STDERR_FILENO);
    const int nothing = open("/dev/null", O_WRONLY);
    if (savedError >= 0 && nothing >= 0)
    {
        if (FILE* saved = fdopen(savedError, "w"))
        {
            std::setvbuf(saved, nullptr, _IONBF, 0);
            complaints = saved;
            realError = savedError;
            std::fflush(stderr);
            dup2(nothing, STDERR_FILENO);
        }
    }
    if (nothing >= 0)
    {
        close(nothing);
    }
    SetQuitOnEscape(false);
    return RunAll(options);
}
