// LogFile: the program's one run log, "Run.log" in the current folder.
//
// Every line is formatted once into a 4096-byte buffer (cut at its end, never
// overrun), then appended through the file manager as the argument of "%s",
// so a '%' inside an argument is never interpreted again. The file is opened,
// appended to and closed for every line: it is complete after a crash. While
// the log is on, each line also goes to standard error, which stands in for
// the debugger output. A disabled log (no file name) does nothing at all.
// The log adds no prefix or line end: callers end their lines with "\r\n".
#pragma once

#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <cstdarg>

namespace velmar
{

class LogFile : public Singleton<LogFile>
{
public:
    static constexpr int LineBufferSize = 4096;

    // With a name: deletes any file of that name and writes the creation line.
    explicit LogFile(const char* fileName);
    ~LogFile();

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Print for callers that already hold the arguments as a va_list.
    void PrintArgs(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    bool IsEnabled() const { return enabled; }
    const String& GetFileName() const { return fileName; }

private:
    String fileName;
    bool enabled;
};

// The trace channel: formats into 2048 bytes and prints only while the
// process-wide debug-trace switch is on. Nothing turns it on.
void LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints through the run log when one exists, else does nothing. For code
// that may run before the log is created or after it is gone (the file
// manager, the pack system, tests that build only part of the engine).
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace velmar
