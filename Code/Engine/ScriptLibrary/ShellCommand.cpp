// ShellCommand: splitting, checking and spawning. See ShellCommand.h.
#include "ScriptLibrary/ShellCommand.h"

#include "Foundation/PCFileManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Turns a command text from a script into one child process or a reason for refusing it. Split
// cuts the text into a Request, Check judges it, GetArguments builds the two-element argument
// vector and Start spawns it. Start does not repeat the checks, so Check must have accepted the
// request first. Whether the parameters are empty chooses between opener and program, and Check,
// GetArguments and Start each read that same sign. No state is kept between calls; the child
// receives this process's environment.
extern char** environ;

namespace velmar
{
namespace ShellCommand
{
namespace
{

// A bare name without a slash, which is why Start needs the spawn call that searches the PATH for
// it.
const char* const Opener = "xdg-open";

bool IsControlByte(char c)
{
    // Where char is signed, a byte from 128 up would be negative and count as below 32. Byte 0xC3
    // of a UTF-8 letter is 195 after the cast and passes; uncast it would be -61.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

bool HasControlByte(const std::string& text)
{
    // Runs over the string's full size, so a zero byte inside the text is found too. Start passes
    // C strings, which would end at that byte.
    return std::any_of(text.begin(), text.end(), IsControlByte);
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

enum class FileKind
{
    Missing,    // not there, not a regular file, or outside the folder
    Document,
    Program,
};

// What the name is inside the player's folder. The write policy's checks
// serve here too: a relative name without "..", whose existing part
// resolves (through links) inside the folder.
FileKind KindInsideFolder(const std::string& file)
{
    // Both tests come before the disk is consulted, so a refused name and an absent file give the
    // same answer.
    if (!PCFileManager::IsRelativeName(file.c_str()) || !PCFileManager::IsPathAllowed(file.c_str()))
    {
        return FileKind::Missing;
    }
    const std::string resolved = PCFileManager::ResolvePath(file.c_str());
    struct stat status{};
    // stat follows links, so a link is judged by its target. Folders, devices and pipes fail the
    // regular-file test.
    if (stat(resolved.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        return FileKind::Missing;
    }
    // One execute bit is enough, whoever it is for: mode 0644 is a Document, 0744 and 0645 are
    // Programs.
    return (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 ? FileKind::Program : FileKind::Document;
}

// An empty result means failure, which Start tests for. The error_code overload reports through
// its argument instead of throwing, and lexically_normal only tidies the text: "/a/./b" becomes
// "/a/b".
std::string AbsolutePathOf(const std::string& file)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(PCFileManager::ResolvePath(file.c_str()), error);
    return error ? std::string() : path.lexically_normal().string();
}

} // namespace

// For "tool", two blanks and "level 1", blank is 4 and parameters is 6, giving "tool" and "level
// 1"; later blanks stay in the parameters. A leading blank gives an empty file, which Check
// refuses.
Request Split(const std::string& command)
{
    const size_t blank = command.find(' ');
    if (blank == std::string::npos)
    {
        return Request{command, std::string()};
    }
    const size_t parameters = command.find_first_not_of(' ', blank);
    // When only blanks follow, the position is npos, and substr would throw on it.
    return Request{command.substr(0, blank),
                   parameters == std::string::npos ? std::string() : command.substr(parameters)};
}

bool IsAddress(const std::string& file)
{
    return StartsWithNoCase(file, "http://") || StartsWithNoCase(file, "https://") ||
           StartsWithNoCase(file, "mailto:");
}

// Writes refusal only when it returns false. The tests on the text come first, so the disk is
// reached only for a name that passed them.
bool Check(const Request& request, std::string& refusal)
{
    if (request.file.empty())
    {
        refusal = "it names nothing to open";
        return false;
    }
    if (HasControlByte(request.file) || HasControlByte(request.parameters))
    {
        refusal = "it holds a control character";
        return false;
    }
    if (request.file[0] == '-' || (!request.parameters.empty() && request.parameters[0] == '-'))
    {
        refusal = "it begins with \"-\"";
        return false;
    }
    const bool address = IsAddress(request.file);
    // An address is never looked up on disk. Its kind stays Missing, so an address with parameters
    // falls through to the last refusal.
    const FileKind kind = address ? FileKind::Missing : KindInsideFolder(request.file);
    if (request.parameters.empty())
    {
        if (address || kind == FileKind::Document)
        {
            return true;
        }
        refusal = kind == FileKind::Program
                      ? "it is a program, which is run only with parameters"
                      : "it is neither an http, https or mailto address nor a file inside the player's folder";
        return false;
    }
    if (kind == FileKind::Program)
    {
        return true;
    }
    refusal = "only a program inside the player's folder is run with parameters";
    return false;
}

// Both forms give exactly two elements, which Start relies on when it indexes 0 and 1.
std::vector<std::string> GetArguments(const Request& request)
{
    if (!request.parameters.empty())
    {
        return {AbsolutePathOf(request.file), request.parameters};
    }
    return {Opener, IsAddress(request.file) ? request.file : AbsolutePathOf(request.file)};
}

bool Start(const Request& request, std::string& error)
{
    const std::vector<std::string> arguments = GetArguments(request);
    // AbsolutePathOf's failure lands in element 0 for a program and in element 1 for a file given
    // to the opener, so both are tested.
    if (arguments[0].empty() || arguments[1].empty())
    {
        error = "its path cannot be made absolute";
        return false;
    }
    // The pointers borrow the strings in arguments, which must stay unchanged until the spawn
    // returns. The loop takes references for that reason, and the closing null ends the list.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // The opener is looked up on the PATH; a program by its absolute path.
    const int result = request.parameters.empty()
                           ? posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ)
                           : posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    // The posix_spawn calls return the error number itself, so the text comes from result and not
    // from errno.
    if (result != 0)
    {
        error = std::strerror(result);
        return false;
    }
    // The child id is captured by value because this function returns while the thread still
    // waits. A wait broken by a signal is repeated; the exit status is dropped.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

// Works on a copy of equal length: "a", a line break and "b" become "a?b", so the text stays on
// one log line.
std::string Printable(const std::string& text)
{
    std::string shown = text;
    std::replace_if(shown.begin(), shown.end(), IsControlByte, '?');
    return shown;
}

} // namespace ShellCommand
} // namespace velmar
