// Fuzz target: the definition-file parser that every text file of the
// engine goes through (settings, worlds, definitions, save games, script
// sources). The input is written as "fuzz.txt" and parsed; the tree is then
// walked as the loaders walk it, every token read through every accessor.
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptParser.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using namespace velmar;

void ReadTokens(const ScriptNode& node)
{
    volatile double sink = 0.0;
    // One past each end too: an index outside the line names no token.
    for (int i = -1; i <= node.GetTokenCount(); ++i)
    {
        sink = sink + node.GetInt(i) + node.GetFloat(i) + (node.GetBool(i) ? 1 : 0);
        sink = sink + node.GetString(i).Length() + node.GetWord(i).Length() + node.GetText(i).Length();
        sink = sink + node.GetVector2(i).x + node.GetVector3(i).z;
        sink = sink + (node.IsKeyword(i, "Position") ? 1 : 0) + (node.IsNonEmptyString(i) ? 1 : 0);
        sink = sink + (node.AreNumbers(i, i + 2) ? 1 : 0) + (node.AreStrings(i, i + 1) ? 1 : 0);
    }
}

// Iterative, as the tree may be deep: the loaders' own walks are the ones to
// test, not this one's stack.
void Walk(const ScriptNode* root)
{
    std::vector<const ScriptNode*> pending;
    for (const ScriptNode* node = root; node != nullptr; node = node->GetNextSibling())
    {
        pending.push_back(node);
    }
    while (!pending.empty())
    {
        const ScriptNode* node = pending.back();
        pending.pop_back();
        ReadTokens(*node);
        for (const ScriptNode* child = node->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        {
            if (child->GetParent() != node)
            {
                std::abort();
            }
            pending.push_back(child);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    files.Write("fuzz.txt", data, size);
    {
        ScriptParser parser;
        parser.Load("fuzz.txt");
        Walk(parser.GetRoot());
    }
    files.Clear();
    return 0;
}
