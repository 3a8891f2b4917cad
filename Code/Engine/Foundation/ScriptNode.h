// ScriptNode: one statement line of a definition file, with its tokens and
// its place in the brace tree.
//
// A node's children are the statements inside the "{" ... "}" block that
// follows it; its siblings are the statements after it at the same depth. A
// node owns its tokens, its first child and its next sibling, so deleting the
// root deletes the whole tree. The destructor unlinks the tree and deletes it
// from a work list: a file of a hundred thousand lines, flat or nested, never
// deepens the call stack.
//
// Token accessors take a 0-based index. An index outside the line (negative or
// past the last token) names no token: the Is* tests answer false and the Get*
// readers answer their empty value ("", 0, false, the zero vector). Keywords
// compare case-insensitively, as every definition file expects; texts compare
// case-sensitively.
//
//     for (const ScriptNode* node = parser.GetRoot(); node; node = node->GetNextSibling())
//         if (node->IsKeyword(0, "Position") && node->AreNumbers(1, 3))
//             position = node->GetVector3(1);
#pragma once

#include "Foundation/ScriptToken.h"
#include "Foundation/String.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"

#include <vector>

namespace velmar
{

class ScriptNode
{
public:
    // index counts the file's statements from 0; line is the 0-based source
    // line as the parser counts it (LF-only blank lines are not counted).
    ScriptNode(int index, std::vector<ScriptToken>&& tokens, int line);
    ~ScriptNode();

    ScriptNode(const ScriptNode&) = delete;
    ScriptNode& operator=(const ScriptNode&) = delete;

    bool IsWord(int i) const { return IsKind(i, ScriptTokenType::Word); }
    bool IsNumber(int i) const { return IsKind(i, ScriptTokenType::Number); }
    bool IsString(int i) const { return IsKind(i, ScriptTokenType::String); }
    bool IsComment(int i) const { return IsKind(i, ScriptTokenType::Comment); }
    bool IsKeyword(int i, const char* text) const;
    bool IsNonEmptyString(int i) const;
    // Every token first..last exists and is a number (true when last < first).
    bool AreNumbers(int first, int last) const;
    // Every token first..last exists and is a non-empty string (true when last < first).
    bool AreStrings(int first, int last) const;

    bool GetBool(int i) const;
    // A switch of the definition files: a keyword alone, or followed by
    // anything but a number, switches on; a number switches on unless 0.
    bool GetSwitch(int i) const { return !IsNumber(i) || GetBool(i); }
    // Truncated toward zero; numbers beyond the int range saturate.
    int GetInt(int i) const;
    float GetFloat(int i) const;
    String GetString(int i) const;
    String GetWord(int i) const;
    // The text of a token of any kind.
    String GetText(int i) const;
    Vector2 GetVector2(int i) const;
    Vector3 GetVector3(int i) const;

    // The token, or null when the line has no token i.
    const ScriptToken* GetToken(int i) const;
    int GetTokenCount() const { return static_cast<int>(tokens.size()); }
    const std::vector<ScriptToken>& GetTokens() const { return tokens; }

    int GetIndex() const { return index; }
    int GetLine() const { return line; }
    ScriptNode* GetParent() const { return parent; }
    ScriptNode* GetFirstChild() const { return firstChild; }
    ScriptNode* GetNextSibling() const { return nextSibling; }
    // A "{" line followed this statement.
    bool IsOpened() const { return opened; }
    // The block that the "{" opened has been closed by its "}".
    bool IsClosed() const { return closed; }

private:
    friend class ScriptParser;

    bool IsKind(int i, ScriptTokenType kind) const;

    int index;
    std::vector<ScriptToken> tokens;
    ScriptNode* parent = nullptr;
    ScriptNode* firstChild = nullptr;
    ScriptNode* nextSibling = nullptr;
    bool opened = false;
    bool closed = false;
    int line;
};

} // namespace velmar
