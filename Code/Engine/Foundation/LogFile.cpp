// LogFile: the run log. See LogFile.h.
#include "Foundation/LogFile.h"

#include "Foundation/FileManager.h"

#include <cstdio>

namespace velmar
{

namespace
{

// The process-wide debug-trace switch of LogDebug. Nothing in the program
// turns it on; it exists so that the parser's traces can be revived by hand.
bool debugTraceEnabled = false;

constexpr int DebugBufferSize = 2048;

} // namespace

LogFile::LogFile(const char* name)
    : fileName(name != nullptr ? name : ""), enabled(name != nullptr && name[0] != 0)
{
    if (!enabled)
        return;

    // "Run.log" always holds exactly one run: a failed delete is ignored and
    // the new lines are then appended to the old file.
    if (FileManager* files = FileManager::GetInstance())
        files->Delete(fileName.GetText());
    Print("LogFile created @ %s, %s\r\n", __DATE__, __TIME__);
}

LogFile::~LogFile() = default;

void LogFile::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintArgs(format, args);
    va_end(args);
}

void LogFile::PrintArgs(const char* format, va_list args)
{
    if (!enabled)
        return;

    // vsnprintf cuts a longer message at 4095 bytes and terminates it.
    char line[LineBufferSize];
    std::vsnprintf(line, sizeof(line), format, args);

    // The finished text is passed as the argument of "%s", so a '%' that an
    // argument brought in is written as it stands.
    if (FileManager* files = FileManager::GetInstance())
        files->AppendFormatted(fileName.GetText(), "%s", line);

    // Standard error stands in for the debugger output.
    std::fputs(line, stderr);
}

void LogDebug(const char* format, ...)
{
    if (!debugTraceEnabled)
        return;
    char text[DebugBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogLine("%s", text);
}

void LogLine(const char* format, ...)
{
    LogFile* log = LogFile::GetInstance();
    if (log == nullptr)
        return;
    va_list args;
    va_start(args, format);
    log->PrintArgs(format, args);
    va_end(args);
}

} // namespace velmar
