// AbuseCases: a table of script functions that must each halt with their
// message, and the one source file that holds them all: each case becomes
// "function <name>()" declaring the locals the test names, then its body.
//
//     const AbuseCase cases[] = {{"SetCameraOfNothing", "SetCamera(0)", "Invalid resource ID"}};
//     const std::string source = AbuseSource(cases, "integer n\n\tfloat x\n");
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace velmar::test
{

struct AbuseCase
{
    const char* function;
    const char* body;
    const char* message;
};

inline void PrintTo(const AbuseCase& c, std::ostream* out)
{
    *out << c.function;
}

// locals: declarations, each line ending in "\n\t".
inline std::string AbuseSource(std::span<const AbuseCase> cases, const char* locals)
{
    std::string source;
    for (const AbuseCase& c : cases)
    {
        source += std::string("function ") + c.function + "()\n{\n\t" + locals + c.body + "\n}\n\n";
    }
    return source;
}

} // namespace velmar::test
