// ScriptParser: the definition-file lexer and the brace-tree builder.
#include "Foundation/ScriptParser.h"

#include "Foundation/FileManager.h"
#include "Foundation/NumericConversion.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace velmar
{

namespace
{

struct OperatorEntry
{
    std::string_view text;
    ScriptTokenType kind;
};

// Order matters: when two entries occur at the same position the earlier one
// wins, so every two-character operator comes before its one-character prefix.
constexpr OperatorEntry OperatorTable[] = {
    {"<=", ScriptTokenType::Operator},  {">=", ScriptTokenType::Operator},
    {"<<", ScriptTokenType::Operator},  {">>", ScriptTokenType::Operator},
    {"<", ScriptTokenType::Operator},   {">", ScriptTokenType::Operator},
    {"+=", ScriptTokenType::Operator},  {"-=", ScriptTokenType::Operator},
    {"+", ScriptTokenType::Operator},   {"-", ScriptTokenType::Operator},
    {":=", ScriptTokenType::Operator},  {"!=", ScriptTokenType::Operator},
    {"=", ScriptTokenType::Operator},   {"*", ScriptTokenType::Operator},
    {"/", ScriptTokenType::Operator},   {"%", ScriptTokenType::Operator},
    {"!", ScriptTokenType::Operator},   {"&", ScriptTokenType::Operator},
    {"^", ScriptTokenType::Operator},   {"|", ScriptTokenType::Operator},
    {"?", ScriptTokenType::Operator},   {"#", ScriptTokenType::Operator},
    {"@", ScriptTokenType::Operator},   {":", ScriptTokenType::Operator},
    {";", ScriptTokenType::Operator},   {"(", ScriptTokenType::Separator},
    {")", ScriptTokenType::Separator},  {"[", ScriptTokenType::Separator},
    {"]", ScriptTokenType::Separator},  {",", ScriptTokenType::Separator},
};
static_assert(std::size(OperatorTable) == 30, "25 operators, then 5 separators");

constexpr bool TableIsOrdered()
{
    // No entry may be shadowed by an earlier entry that is its own prefix.
    for (size_t i = 0; i < std::size(OperatorTable); ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            if (OperatorTable[i].text.starts_with(OperatorTable[j].text))
            {
                return false;
            }
        }
    }
    return true;
}
static_assert(TableIsOrdered(), "a longer operator must precede its prefix");

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A '-' that stands right before a digit or '.' signs the number after it.
bool IsSignAt(std::string_view s, size_t p)
{
    return s[p] == '-' && p + 1 < s.size() && (IsDigit(s[p + 1]) || s[p + 1] == '.');
}

bool StartsNumber(std::string_view piece)
{
    return IsDigit(piece[0]) || piece[0] == '.' || IsSignAt(piece, 0);
}

String MakeString(std::string_view text)
{
    String result;
    if (!text.empty())
    {
        result.Assign(text.data(), static_cast<uint32_t>(text.size()));
    }
    return result;
}

// The next '"' at or after from that is not preceded by a backslash. from is
// always past an opening quote, so s[i - 1] exists.
size_t FindClosingQuote(std::string_view s, size_t from)
{
    for (size_t i = from; i < s.size(); ++i)
    {
        if (s[i] == '"' && s[i - 1] != '\\')
        {
            return i;
        }
    }
    return std::string_view::npos;
}

// The text between a string token's quotes with its escapes applied. A
// backslash before any other character, or last in the text, stays as it is.
String Unescape(std::string_view body)
{
    std::string text;
    text.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i)
    {
        const char c = body[i];
        if (c == '\\' && i + 1 < body.size())
        {
            const char next = body[i + 1];
            const char replacement = next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next == '"' ? '"' : 0;
            if (replacement != 0)
            {
                text.push_back(replacement);
                ++i;
                continue;
            }
        }
        text.push_back(c);
    }
    return MakeString(text);
}

// piece starts a number; rest runs from the piece's first character to the
// end of the blank-separated token, which decides between "%f" and "%d".
ScriptToken MakeNumber(std::string_view piece, std::string_view rest)
{
    size_t i = piece[0] == '-' ? 1 : 0;
    int digits = 0;
    int dots = 0;
    for (; i < piece.size(); ++i)
    {
        if (IsDigit(piece[i]))
        {
            ++digits;
        }
        else if (piece[i] == '.' && dots == 0)
        {
            ++dots;
        }
        else
        {
            break;
        }
    }
    // A number needs a digit: "." or "-." alone is as malformed as "1.2.3".
    if (i != piece.size() || digits == 0)
    {
        return ScriptToken(MakeString(piece), ScriptTokenType::Invalid);
    }

    const std::string text(piece);
    const double value = TextToDouble(text.c_str());
    char printed[64];
    if (rest.find('.') != std::string_view::npos)
    {
        std::snprintf(printed, sizeof(printed), "%f", static_cast<double>(static_cast<float>(value)));
    }
    else
    {
        std::snprintf(printed, sizeof(printed), "%d", FloatToIntTruncate(value));
    }
    return ScriptToken(String(printed), ScriptTokenType::Number, value);
}

// One piece of an operator-split token. A piece that ends at an operator,
// separator or sign is dropped unless it starts a number or a word; the last
// piece of a token is a word whatever its first character.
void EmitPiece(std::string_view token, size_t begin, size_t end, bool last, std::vector<ScriptToken>& tokens)
{
    if (begin >= end)
    {
        return;
    }
    const std::string_view piece = token.substr(begin, end - begin);
    if (StartsNumber(piece))
    {
        tokens.push_back(MakeNumber(piece, token.substr(begin)));
    }
    else if (last || IsLetter(piece[0]))
    {
        tokens.emplace_back(MakeString(piece), ScriptTokenType::Word);
    }
}

const OperatorEntry* MatchOperator(std::string_view token, size_t p)
{
    for (const OperatorEntry& entry : OperatorTable)
    {
        if (token.substr(p).starts_with(entry.text))
        {
            return &entry;
        }
    }
    return nullptr;
}

void SplitToken(std::string_view token, std::vector<ScriptToken>& tokens)
{
    size_t pieceStart = 0;
    size_t p = 0;
    while (p < token.size())
    {
        if (IsSignAt(token, p))
        {
            // The sign belongs to the piece it starts; a sign in mid-piece
            // ends the piece before it (x-1 is x and -1).
            if (p > pieceStart)
            {
                EmitPiece(token, pieceStart, p, false, tokens);
                pieceStart = p;
            }
            ++p;
            continue;
        }
        if (const OperatorEntry* entry = MatchOperator(token, p))
        {
            EmitPiece(token, pieceStart, p, false, tokens);
            tokens.emplace_back(MakeString(entry->text), entry->kind);
            p += entry->text.size();
            pieceStart = p;
            continue;
        }
        ++p;
    }
    EmitPiece(token, pieceStart, token.size(), true, tokens);
}

} // namespace

ScriptParser::~ScriptParser()
{
    delete root;
}

void ScriptParser::SetError(const char* format, ...)
{
    char buffer[ErrorBufferSize];
    buffer[0] = 0;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    if (written < 0)
    {
        buffer[0] = 0;
    }
    errorText = buffer;
}

void ScriptParser::TokenizeLine(const char* line, std::vector<ScriptToken>& tokens)
{
    if (line == nullptr)
    {
        return;
    }
    const std::string_view text(line);
    if (text.find('\t') == std::string_view::npos)
    {
        TokenizeBlankSeparated(text, tokens);
        return;
    }
    std::string copy(text);
    for (char& c : copy)
    {
        if (c == '\t')
        {
            c = ' ';
        }
    }
    TokenizeBlankSeparated(copy, tokens);
}

void ScriptParser::TokenizeBlankSeparated(std::string_view text, std::vector<ScriptToken>& tokens)
{
    size_t pos = 0;
    while (pos < text.size())
    {
        if (text[pos] == ' ')
        {
            ++pos;
            continue;
        }
        const size_t start = pos;
        if (text.substr(pos).starts_with("//"))
        {
            tokens.emplace_back(MakeString(text.substr(pos)), ScriptTokenType::Comment);
            return;
        }
        if (text[pos] == '"')
        {
            const size_t close = FindClosingQuote(text, pos + 1);
            pos = close == std::string_view::npos ? text.size() : close + 1;
            const std::string_view chunk = text.substr(start, pos - start);
            if (chunk.size() >= 2 && chunk.back() == '"')
            {
                tokens.emplace_back(Unescape(chunk.substr(1, chunk.size() - 2)), ScriptTokenType::String);
            }
            else
            {
                tokens.emplace_back(MakeString(chunk), ScriptTokenType::Invalid);
            }
            continue;
        }
        while (pos < text.size() && text[pos] != ' ')
        {
            if (text[pos] == '"')
            {
                const size_t close = FindClosingQuote(text, pos + 1);
                pos = close == std::string_view::npos ? text.size() : close + 1;
                break;
            }
            ++pos;
        }
        SplitToken(text.substr(start, pos - start), tokens);
    }
}

bool ScriptParser::Load(const char* path)
{
    // A parser is meant to be loaded once; a second load starts afresh rather
    // than hanging a second file onto the first one's tree.
    delete root;
    root = nullptr;
    current = nullptr;
    nodeCount = 0;
    firstOpenLine = -1;
    errorText = "";

    if (path == nullptr)
    {
        path = "";
    }
    FileManager* files = FileManager::GetInstance();
    const uint32_t size = files != nullptr ? files->GetFileSize(path) : 0;
    uint8_t* loaded = nullptr;
    const uint32_t loadedSize = size != 0 ? files->Load(path, true, &loaded) : 0;
    // The buffer is the file manager's own allocation of exactly the bytes it
    // read, so a file that changed size since the size query cannot make the
    // scan run past the end.
    const std::unique_ptr<uint8_t[]> data(loaded);
    if (loadedSize == 0 || data == nullptr)
    {
        SetError("Couldn't load the script file %s\r\n", path);
        return false;
    }

    const char* bytes = reinterpret_cast<const char*>(data.get());
    std::string lineText;
    int line = 0;
    size_t lineStart = 0;
    // One position past the end stands for the terminating CR, so the last
    // line needs no line end of its own.
    for (size_t i = 0; i <= loadedSize; ++i)
    {
        const char c = i < loadedSize ? bytes[i] : '\r';
        if (c != '\r' && c != '\n')
        {
            continue;
        }
        if (i == lineStart)
        {
            // CR LF and CR CR count once per CR; LF-only blank lines are not
            // counted, which the line numbers of existing content assume.
            if (c == '\r')
            {
                ++line;
            }
        }
        else
        {
            lineText.assign(bytes + lineStart, i - lineStart);
            for (char& byte : lineText)
            {
                if (byte == '\t')
                {
                    byte = ' ';
                }
            }
            // A NUL byte is no text: the line ends there, as it would for
            // any reader of C strings.
            if (!BuildLine(path, std::string_view(lineText.c_str()), line))
            {
                return false;
            }
            ++line;
        }
        lineStart = i + 1;
    }
    return CheckBlocksClosed(path);
}

bool ScriptParser::BuildLine(const char* path, std::string_view text, int lineIndex)
{
    std::vector<ScriptToken> tokens;
    TokenizeBlankSeparated(text, tokens);
    if (tokens.empty() || tokens[0].kind == ScriptTokenType::Comment)
    {
        return true;
    }

    const char first = tokens[0].text[0];
    if (first == '{')
    {
        if (current == nullptr)
        {
            SetError("Script file %s has an opening brace with no parent node, line %d", path, lineIndex);
            return false;
        }
        if (current->opened)
        {
            SetError("Script file %s has an opening brace with an empty parent node, line %d", path,
                     lineIndex + 1);
            return false;
        }
        if (!current->closed)
        {
            current->opened = true;
        }
        if (firstOpenLine == -1)
        {
            firstOpenLine = lineIndex;
        }
        return true;
    }

    if (first == '}')
    {
        if (current == nullptr)
        {
            SetError("Script file %s has a closing brace with no parent node, line %d\r\n", path, lineIndex);
            return false;
        }
        if (!current->opened)
        {
            // The last statement of a block: the block's owner is closed.
            current = current->parent;
            if (current == nullptr || !current->opened)
            {
                SetError("Script file %s, the parent node doesn't have an opening brace, line %d\r\n", path,
                         lineIndex);
                return false;
            }
            current->closed = true;
        }
        else if (!current->closed)
        {
            // "{" directly followed by "}": an empty block.
            current->closed = true;
        }
        else
        {
            // A block has just ended inside another one: close the outer one.
            current = current->parent;
            if (current == nullptr)
            {
                SetError("Script file %s, the node doesn't have an opening brace, line %d\r\n", path, lineIndex);
                return false;
            }
            current->closed = true;
        }
        return true;
    }

    ScriptNode* node = new ScriptNode(nodeCount++, std::move(tokens), lineIndex);
    if (current == nullptr)
    {
        root = node;
    }
    else if (current->opened && !current->closed)
    {
        node->parent = current;
        current->firstChild = node;
    }
    else
    {
        node->parent = current->parent;
        current->nextSibling = node;
    }
    current = node;
    return true;
}

bool ScriptParser::CheckBlocksClosed(const char* path)
{
    for (const ScriptNode* node = current; node != nullptr; node = node->parent)
    {
        if (node->opened && !node->closed)
        {
            SetError("Script file %s, missing closing brace, line %d\r\n", path, firstOpenLine);
            return false;
        }
    }
    return true;
}

} // namespace velmar
