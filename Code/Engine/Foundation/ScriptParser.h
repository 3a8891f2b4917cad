// ScriptParser: reads one brace-structured definition file into a tree of
// ScriptNodes, one node per statement line.
//
// Every text file of the engine (settings, worlds, scene graphs, definitions,
// layouts, interactions, particles, materials, save games, script sources)
// shares this format. The parser knows no keywords; loaders walk the tree and
// test tokens through the ScriptNode accessors.
//
// Format, in short: lines end at CR, LF or CR LF; tabs read as blanks. A line
// whose first token starts with "{" opens the block of the statement before
// it, one starting with "}" closes the innermost open block; the rest of a
// brace line is ignored. "//" at the start of a token makes the rest of the
// line a comment token; lines that are blank or start with a comment make no
// node. TokenizeLine documents the lexer.
//
// Lines are counted from 0. A CR always counts a line; an LF counts one only
// after text, so LF-only blank lines do not advance the count (content and
// its error messages were written against this count).
//
// Usage: a loader makes a parser on the stack, loads once, walks the tree
// from GetRoot() and lets the parser go, which deletes the tree. On failure
// GetErrorText() holds the message; the parser itself logs nothing.
//
//     ScriptParser parser;
//     if (!parser.Load(path))
//         LogFile::GetInstance()->Print("Error: %s", parser.GetErrorText().GetText());
#pragma once

#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptToken.h"
#include "Foundation/String.h"

#include <string_view>
#include <vector>

namespace velmar
{

class ScriptParser
{
public:
    static constexpr int ErrorBufferSize = 4096;

    ScriptParser() = default;
    ~ScriptParser();

    ScriptParser(const ScriptParser&) = delete;
    ScriptParser& operator=(const ScriptParser&) = delete;

    // Reads path through the file manager (its size query, then a whole-file
    // load, so in pack-only mode the file must be in a mounted pack) and
    // builds the tree. False with the error text set when the file is
    // missing, empty or unreadable, or when its braces do not match; the
    // partial tree is kept until the parser is destroyed.
    bool Load(const char* path);

    // The lexer. Appends the tokens of one line (no line terminator) to tokens:
    // - blanks (and tabs) separate tokens;
    // - a token starting with "//" is a comment holding the rest of the line;
    // - a token starting with '"' runs to the next '"' not preceded by '\',
    //   blanks included, and ends right after it; with its closing quote it is
    //   a string (\n \r \t \" replaced, other backslashes kept), else invalid;
    // - a '"' later inside a token keeps blanks up to the next unescaped '"',
    //   where the token ends; such a token is split like any other;
    // - any other token is split at the operators and separators (the
    //   earliest occurrence first, the earlier table entry on a tie); the piece
    //   before an occurrence is a number (starts with a digit or '.'), a word
    //   (starts with a letter) or dropped; the piece after the last occurrence
    //   is a number or else a word. A '-' right before a digit or '.' is the
    //   sign of a number, not an operator, and starts a new piece.
    static void TokenizeLine(const char* line, std::vector<ScriptToken>& tokens);

    // Formats the error text, cut at ErrorBufferSize - 1 bytes.
    void SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The file's first statement; its siblings are the other top-level ones.
    ScriptNode* GetRoot() const { return root; }
    const String& GetErrorText() const { return errorText; }

private:
    // TokenizeLine for a line whose tabs are already blanks.
    static void TokenizeBlankSeparated(std::string_view text, std::vector<ScriptToken>& tokens);
    bool BuildLine(const char* path, std::string_view text, int lineIndex);
    bool CheckBlocksClosed(const char* path);

    ScriptNode* root = nullptr;
    ScriptNode* current = nullptr;
    int nodeCount = 0;
    int firstOpenLine = -1;
    String errorText;
};

} // namespace velmar
