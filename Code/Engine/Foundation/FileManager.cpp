// FileManager: the parts of the file interface that every implementation
// shares. See FileManager.h.
#include "Foundation/FileManager.h"

#include "Foundation/LogFile.h"

#include <cstdarg>
#include <cstdio>

namespace velmar
{

namespace
{

// Indexed by FileManagerException::type.
constexpr const char* ExceptionTexts[] = {
    "File not found",
    "Read error",
    "Format error",
    "Unknown error",
};
// UnknownError must stay the highest code: its value plus one, 4, is the number of texts required
// here.
static_assert(sizeof(ExceptionTexts) / sizeof(ExceptionTexts[0]) ==
              FileManagerException::UnknownError + 1);

constexpr int TraceBufferSize = 2048;

} // namespace

const char* FileManagerException::GetText(type code)
{
    if (code < FileNotFound || code > UnknownError)
        return ExceptionTexts[UnknownError];
    return ExceptionTexts[code];
}

void FileManager::LogPrint(const char* format, ...)
{
    if (!logEnabled)
        return;
    char text[TraceBufferSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 characters plus the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The text goes in as an argument, so a '%' it contains is not formatted a second time.
    LogLine("%s", text);
}

void FileManager::RequireFile(const char* path)
{
    // What is thrown is the enum value, so a handler must catch FileManagerException::type, not
    // the class.
    if (!FileExists(path))
        throw FileManagerException::FileNotFound;
}

} // namespace velmar
