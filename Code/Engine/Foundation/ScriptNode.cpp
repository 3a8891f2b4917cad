// ScriptNode: the statement tree's nodes and their token accessors.
#include "Foundation/ScriptNode.h"

#include "Foundation/NumericConversion.h"

#include <climits>
#include <cmath>
#include <utility>

namespace velmar
{

// Holds the tokens of one statement and frees the tree that hangs from it. The constructor takes
// over the caller's token vector and leaves the links null; ScriptParser sets them as it reads
// further lines. The typed readers test the index and kind through GetToken before they touch a
// token, so a bad index or a wrong kind gives an empty value.
ScriptNode::ScriptNode(int nodeIndex, std::vector<ScriptToken>&& lineTokens, int sourceLine)
    : index(nodeIndex), tokens(std::move(lineTokens)), line(sourceLine)
{
}

ScriptNode::~ScriptNode()
{
    // Detach everything below and beside this node first, then delete the
    // detached nodes one by one; each of them is childless and sibling-less by
    // the time its own destructor runs, so nothing recurses.
    std::vector<ScriptNode*> pending;
    if (firstChild != nullptr)
    {
        pending.push_back(firstChild);
    }
    if (nextSibling != nullptr)
    {
        pending.push_back(nextSibling);
    }
    firstChild = nullptr;
    nextSibling = nullptr;

    while (!pending.empty())
    {
        ScriptNode* node = pending.back();
        pending.pop_back();
        if (node->firstChild != nullptr)
        {
            pending.push_back(node->firstChild);
        }
        if (node->nextSibling != nullptr)
        {
            pending.push_back(node->nextSibling);
        }
        // Must happen before the delete: the node's destructor would otherwise follow the links
        // and delete nodes that are still waiting in pending.
        node->firstChild = nullptr;
        node->nextSibling = nullptr;
        delete node;
    }
}

// The bounds check that the kind tests rest on. The pointer leads into this node's own vector, so
// it must not outlive the node.
const ScriptToken* ScriptNode::GetToken(int i) const
{
    if (i < 0 || i >= static_cast<int>(tokens.size()))
    {
        return nullptr;
    }
    return &tokens[static_cast<size_t>(i)];
}

bool ScriptNode::IsKind(int i, ScriptTokenType kind) const
{
    const ScriptToken* token = GetToken(i);
    return token != nullptr && token->kind == kind;
}

bool ScriptNode::IsKeyword(int i, const char* text) const
{
    const ScriptToken* token = GetToken(i);
    // A quoted string that spells the keyword does not match, because the kind must be Word.
    return token != nullptr && token->kind == ScriptTokenType::Word &&
           token->text.CompareNoCase(text == nullptr ? "" : text) == 0;
}

bool ScriptNode::IsNonEmptyString(int i) const
{
    const ScriptToken* token = GetToken(i);
    return token != nullptr && token->kind == ScriptTokenType::String && !token->text.IsEmpty();
}

bool ScriptNode::AreNumbers(int first, int last) const
{
    for (int i = first; i <= last; ++i)
    {
        if (!IsNumber(i))
        {
            return false;
        }
    }
    return true;
}

bool ScriptNode::AreStrings(int first, int last) const
{
    for (int i = first; i <= last; ++i)
    {
        if (!IsNonEmptyString(i))
        {
            return false;
        }
    }
    return true;
}

bool ScriptNode::GetBool(int i) const
{
    // IsNumber has already proved the index valid, so the unchecked access is in range. A value of
    // 0.5 is true here although GetInt truncates it to 0.
    return IsNumber(i) && tokens[static_cast<size_t>(i)].value != 0.0;
}

int ScriptNode::GetInt(int i) const
{
    if (!IsNumber(i))
    {
        return 0;
    }
    // Content with a number beyond the int range gets the nearest int.
    return FloatToIntTruncate(tokens[static_cast<size_t>(i)].value);
}

float ScriptNode::GetFloat(int i) const
{
    return IsNumber(i) ? static_cast<float>(tokens[static_cast<size_t>(i)].value) : 0.0f;
}

String ScriptNode::GetString(int i) const
{
    return IsString(i) ? tokens[static_cast<size_t>(i)].text : String();
}

String ScriptNode::GetWord(int i) const
{
    return IsWord(i) ? tokens[static_cast<size_t>(i)].text : String();
}

// A number's text is the parser's reprint, not the source spelling: 1.5 reads "1.500000" and 007
// reads "7".
String ScriptNode::GetText(int i) const
{
    const ScriptToken* token = GetToken(i);
    return token != nullptr ? token->text : String();
}

Vector2 ScriptNode::GetVector2(int i) const
{
    // i is bounded before i + 1 is formed, since that sum would overflow at INT_MAX. In the line
    // "Size 4 5", i = 1 gives (4, 5), while i = 2 gives the zero vector because token 3 does not
    // exist.
    if (i < 0 || i >= GetTokenCount() || !AreNumbers(i, i + 1))
    {
        return Vector2();
    }
    return Vector2(GetFloat(i), GetFloat(i + 1));
}

Vector3 ScriptNode::GetVector3(int i) const
{
    // All or nothing: with only two numbers left the result is the zero vector, not a partly
    // filled one.
    if (i < 0 || i >= GetTokenCount() || !AreNumbers(i, i + 2))
    {
        return Vector3();
    }
    return Vector3(GetFloat(i), GetFloat(i + 1), GetFloat(i + 2));
}

} // namespace velmar
