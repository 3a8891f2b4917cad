// ShellCommand: what the script function ShellExecute may open, and the
// opening itself.
//
// A command is split at its first blank: the text before it is the file,
// the text after the run of blanks that follows is the parameters (none
// when only blanks follow). A script's text can come from anywhere (a
// string bank, a save game, what a player typed), so nothing it names is
// handed to a shell and only two forms are opened:
//   without parameters  an http, https or mailto address, or an existing
//                       regular file inside the player's folder that is
//                       not executable, handed to "xdg-open" (found on the
//                       PATH) as its one argument, a file as its absolute
//                       path;
//   with parameters     an executable regular file inside the player's
//                       folder, run directly with the parameters as its
//                       one argument.
// A file or parameters beginning with "-" (an option to whatever reads
// them), a control character anywhere, and every other form are refused.
// The child runs detached: a thread of its own reaps it, so the frame never
// waits for a browser or a program and no zombie is left.
//
//     ShellCommand::Request request = ShellCommand::Split(command);
//     std::string refusal;
//     if (ShellCommand::Check(request, refusal)) ShellCommand::Start(request, error);
#pragma once

#include <string>
#include <vector>

namespace velmar
{
namespace ShellCommand
{

struct Request
{
    std::string file;
    std::string parameters;
};

// The file and the parameters of a command.
Request Split(const std::string& command);

// Whether the text begins with "http://", "https://" or "mailto:" in any
// letter case.
bool IsAddress(const std::string& file);

// Whether the request is one of the two forms above; otherwise why not.
bool Check(const Request& request, std::string& refusal);

// The argument vector that Start spawns for a checked request: "xdg-open"
// and its target, or the program's absolute path and its parameters.
std::vector<std::string> GetArguments(const Request& request);

// Spawns the checked request without a shell; false and the reason when
// the child could not be started.
bool Start(const Request& request, std::string& error);

// The text with every control byte shown as '?', for the log.
std::string Printable(const std::string& text);

} // namespace ShellCommand
} // namespace velmar
