// Tests of the definition-file parser: the lexer's token kinds and texts, the
// brace tree and its error messages, line counting across line-end styles,
// the node accessors, and loading through the file manager.
#include "Foundation/ScriptParser.h"

#include "Foundation/FileManager.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/ScriptToken.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace velmar
{
namespace
{

// Tests the parser at three levels: single lines through TokenizeLine, lone nodes through their
// typed accessors, and whole files through Load. Token lists and node trees are flattened to
// strings, so one comparison covers order, nesting and text, and failed loads are compared by
// their exact error text. Files come from the real file manager in a temporary folder or from one
// in memory that can misreport sizes. The parser is never handed a file manager but uses the live
// instance, so a fixture must own one before Load is called.
std::string Text(const String& s)
{
    return std::string(s.GetText(), s.Length());
}

// Serves files from memory. It can answer the size query differently from
// the load, as a file that changes between the two calls (or a pack entry
// that only the size query may see) would, which no file on disk shows on
// demand.
class MemoryFileManager : public FileManager
{
public:
    std::map<std::string, std::string> files;
    // Overrides the answer of GetFileSize only. Load ignores it, which is how the two are made to
    // disagree.
    std::map<std::string, uint32_t> reportedSizes;
    // Size and load requests in the order they came, each as the verb, a blank and the path.
    std::vector<std::string> calls;

    bool FileExists(const char* path) override { return files.count(path) != 0; }
    // An entry in reportedSizes wins over the real size, even when the path has no content.
    // Otherwise 0 stands for a missing file as well as an empty one.
    uint32_t GetFileSize(const char* path) override
    {
        calls.push_back(std::string("size ") + path);
        const auto reported = reportedSizes.find(path);
        if (reported != reportedSizes.end())
        {
            return reported->second;
        }
        const auto file = files.find(path);
        return file == files.end() ? 0 : static_cast<uint32_t>(file->second.size());
    }
    // From here on, the overrides other than Load and GetFullPath just report failure or nothing,
    // so a parser that came to depend on one of them would fail its test.
    FileHandle Open(const char*, bool) override { return InvalidFileHandle; }
    void Close(FileHandle) override {}
    bool Seek(FileHandle, uint32_t) override { return false; }
    uint32_t Read(FileHandle, uint32_t, bool, uint8_t**) override { return 0; }
    // The caller owns the new[] buffer. It has exactly the file's size and no terminating zero, so
    // a scan has to go by the returned length. For a missing or empty file, or without allocate,
    // the result is 0 and the buffer pointer is left as it was.
    uint32_t Load(const char* path, bool allocate, uint8_t** buffer) override
    {
        calls.push_back(std::string("load ") + path);
        const auto file = files.find(path);
        if (file == files.end() || file->second.empty() || !allocate)
        {
            return 0;
        }
        *buffer = new uint8_t[file->second.size()];
        std::memcpy(*buffer, file->second.data(), file->second.size());
        return static_cast<uint32_t>(file->second.size());
    }
    uint32_t Save(const char*, const void*, uint32_t) override { return 0; }
    bool CreateEmptyFile(const char*) override { return false; }
    bool Delete(const char*) override { return false; }
    bool AppendFormatted(const char*, const char*, ...) override { return false; }
    bool ListFolder(std::vector<FolderEntry>&, const char*, bool) override { return false; }
    bool ClearReadOnly(const char*) override { return false; }
    String GetFullPath(const char* path) override { return String(path); }
    uint64_t GetFileId(const char*) override { return 0; }
    uint64_t GetOpenFileSize(FileHandle) override { return 0; }
};

// ---------------------------------------------------------------- lexer

struct ExpectedToken
{
    ScriptTokenType kind;
    // The text as the token stores it. For a number that is the rewritten form, so 5.0 in the line
    // is expected as 5.000000.
    const char* text;
};

constexpr ScriptTokenType W = ScriptTokenType::Word;
constexpr ScriptTokenType S = ScriptTokenType::String;
constexpr ScriptTokenType N = ScriptTokenType::Number;
constexpr ScriptTokenType C = ScriptTokenType::Comment;
constexpr ScriptTokenType Sep = ScriptTokenType::Separator;
constexpr ScriptTokenType Op = ScriptTokenType::Operator;
// The kind for a piece that cannot be read, such as 5abc or a string without its closing quote.
constexpr ScriptTokenType Bad = ScriptTokenType::Invalid;

struct LexCase
{
    // One line without its line end, as TokenizeLine expects it.
    const char* line;
    std::vector<ExpectedToken> tokens;
};

void PrintTo(const LexCase& c, std::ostream* os)
{
    *os << "line [" << c.line << "]";
}

// Writes each token as its kind number, a colon and the text in brackets, so "Keyword 7" gives
// "0:[Keyword] 2:[7] ". The numeric value is not shown and has a test of its own.
std::string Describe(const std::vector<ScriptToken>& tokens)
{
    std::string out;
    for (const ScriptToken& t : tokens)
    {
        out += std::to_string(static_cast<int>(t.kind)) + ":[" + Text(t.text) + "] ";
    }
    return out;
}

class ScriptLexer : public testing::TestWithParam<LexCase>
{
};

TEST_P(ScriptLexer, LineGivesTheExpectedKindsAndTexts)
{
    const LexCase& c = GetParam();
    std::vector<ScriptToken> tokens;
    ScriptParser::TokenizeLine(c.line, tokens);
    // Built in the format of Describe, down to the blank after each token, so the two must change
    // together.
    std::string expected;
    for (const ExpectedToken& t : c.tokens)
    {
        expected += std::to_string(static_cast<int>(t.kind)) + ":[" + t.text + "] ";
    }
    EXPECT_EQ(Describe(tokens), expected) << "line [" << c.line << "]";
}

// A number is rewritten from its value: six decimals with a '.', none without. Two dots, letters
// after digits or a dot without digits make the whole piece Invalid. Integers too large for 32
// bits stop at the nearest limit, so 99999999999 reads as 2147483647.
INSTANTIATE_TEST_SUITE_P(
    NumbersAndTheirRewrittenTexts, ScriptLexer,
    testing::Values(LexCase{"Keyword 5.0", {{W, "Keyword"}, {N, "5.000000"}}},
                    LexCase{"Keyword 7", {{W, "Keyword"}, {N, "7"}}},
                    LexCase{"1.2.3", {{Bad, "1.2.3"}}},
                    LexCase{"5abc", {{Bad, "5abc"}}},
                    LexCase{".5 5. -.25", {{N, "0.500000"}, {N, "5.000000"}, {N, "-0.250000"}}},
                    LexCase{"-7", {{N, "-7"}}},
                    // A '.' anywhere later in the same blank-separated token
                    // makes an integer print as a float, too.
                    LexCase{"x=5;y=2.0", {{W, "x"}, {Op, "="}, {N, "5.000000"}, {Op, ";"}, {W, "y"}, {Op, "="}, {N, "2.000000"}}},
                    LexCase{"x=5 y=2.0", {{W, "x"}, {Op, "="}, {N, "5"}, {W, "y"}, {Op, "="}, {N, "2.000000"}}},
                    LexCase{"99999999999", {{N, "2147483647"}}},
                    LexCase{"-99999999999", {{N, "-2147483648"}}},
                    LexCase{". -.", {{Bad, "."}, {Bad, "-."}}}));

// A minus directly before a digit belongs to the number, so x-1 is x and -1, and 1-2 is 1 and -2.
// Before a blank or a letter it is an operator, and in a--1 the first minus is the operator and
// the second the sign. Pairs such as <=, << and := are one token, so <<= splits into << and =. The
// pairs ==, && and -> are not known and come out as single characters.
INSTANTIATE_TEST_SUITE_P(
    OperatorsSeparatorsAndTheSignRule, ScriptLexer,
    testing::Values(LexCase{"size=-2", {{W, "size"}, {Op, "="}, {N, "-2"}}},
                    LexCase{"a+=1", {{W, "a"}, {Op, "+="}, {N, "1"}}},
                    LexCase{"_a+b", {{Op, "+"}, {W, "b"}}},
                    LexCase{"x-1", {{W, "x"}, {N, "-1"}}},
                    LexCase{"x - 1", {{W, "x"}, {Op, "-"}, {N, "1"}}},
                    LexCase{"1-2", {{N, "1"}, {N, "-2"}}},
                    LexCase{"a--1", {{W, "a"}, {Op, "-"}, {N, "-1"}}},
                    LexCase{"a-b", {{W, "a"}, {Op, "-"}, {W, "b"}}},
                    LexCase{"a-=b", {{W, "a"}, {Op, "-="}, {W, "b"}}},
                    LexCase{"a<=b>=c", {{W, "a"}, {Op, "<="}, {W, "b"}, {Op, ">="}, {W, "c"}}},
                    LexCase{"a<<=b", {{W, "a"}, {Op, "<<"}, {Op, "="}, {W, "b"}}},
                    LexCase{"a:=b!=c", {{W, "a"}, {Op, ":="}, {W, "b"}, {Op, "!="}, {W, "c"}}},
                    LexCase{"a==b", {{W, "a"}, {Op, "="}, {Op, "="}, {W, "b"}}},
                    LexCase{"a&&b||c", {{W, "a"}, {Op, "&"}, {Op, "&"}, {W, "b"}, {Op, "|"}, {Op, "|"}, {W, "c"}}},
                    LexCase{"p->q", {{W, "p"}, {Op, "-"}, {Op, ">"}, {W, "q"}}},
                    LexCase{"*/%!^?#@:", {{Op, "*"}, {Op, "/"}, {Op, "%"}, {Op, "!"}, {Op, "^"}, {Op, "?"}, {Op, "#"}, {Op, "@"}, {Op, ":"}}},
                    LexCase{"f(1,x[2])", {{W, "f"}, {Sep, "("}, {N, "1"}, {Sep, ","}, {W, "x"}, {Sep, "["}, {N, "2"}, {Sep, "]"}, {Sep, ")"}}},
                    LexCase{"f(-1)", {{W, "f"}, {Sep, "("}, {N, "-1"}, {Sep, ")"}}},
                    // Pieces before an operator that start with neither a
                    // letter nor a number are dropped; the last piece is kept.
                    LexCase{"$x=$y", {{Op, "="}, {W, "$y"}}},
                    LexCase{"{ } _name $x", {{W, "{"}, {W, "}"}, {W, "_name"}, {W, "$x"}}},
                    LexCase{"};", {{Op, ";"}}},
                    LexCase{"a.b", {{W, "a.b"}}}));

// In a string that starts its piece, \", \n, \r and \t are replaced, while \q stays as written and
// a real tab becomes a blank. A backslash does not escape another one: a\\n gives a, a backslash
// and a line feed. After an operator, as in name="a b", the quoted part is a Word that keeps its
// quotes. A comment must start a piece, so a//b gives two slash operators.
INSTANTIATE_TEST_SUITE_P(
    StringsQuotesAndComments, ScriptLexer,
    testing::Values(LexCase{R"(Say "say \"hi\"\n")", {{W, "Say"}, {S, "say \"hi\"\n"}}},
                    LexCase{"\"a\tb\"", {{S, "a b"}}},
                    LexCase{R"("\r\t")", {{S, "\r\t"}}},
                    LexCase{R"("a\qb")", {{S, "a\\qb"}}},
                    LexCase{R"("a\\n")", {{S, "a\\\n"}}},
                    LexCase{"\"\"", {{S, ""}}},
                    LexCase{"\"abc\"def", {{S, "abc"}, {W, "def"}}},
                    LexCase{"\"a b\"\"c\"", {{S, "a b"}, {S, "c"}}},
                    // A backslash before the final quote hides it, so the
                    // token runs to the end of the line; when the line ends in
                    // that quote the backslash stays in the text.
                    LexCase{R"("abc\")", {{S, "abc\\"}}},
                    LexCase{R"("abc\" x")", {{S, "abc\" x"}}},
                    LexCase{R"("abc\" x)", {{Bad, "\"abc\\\" x"}}},
                    LexCase{"\"abc", {{Bad, "\"abc"}}},
                    LexCase{"\"", {{Bad, "\""}}},
                    LexCase{"A \"unterminated x y", {{W, "A"}, {Bad, "\"unterminated x y"}}},
                    LexCase{"name=\"a b\"", {{W, "name"}, {Op, "="}, {W, "\"a b\""}}},
                    LexCase{"name=\"a b\"c", {{W, "name"}, {Op, "="}, {W, "\"a b\""}, {W, "c"}}},
                    LexCase{"a // rest of   line", {{W, "a"}, {C, "// rest of   line"}}},
                    LexCase{"  //x \"y\"", {{C, "//x \"y\""}}},
                    LexCase{"a//b", {{W, "a"}, {Op, "/"}, {Op, "/"}, {W, "b"}}},
                    LexCase{"\"a // b\"", {{S, "a // b"}}},
                    LexCase{"\tx\t=\t1\t", {{W, "x"}, {Op, "="}, {N, "1"}}},
                    LexCase{"   ", {}},
                    LexCase{"", {}}));

TEST(ScriptLexer, NumberValueIsTheDoubleOfTheSourceText)
{
    std::vector<ScriptToken> tokens;
    // size=-2 splits into three tokens, which puts the numbers at 2, 3 and 4 and the word x at 5.
    ScriptParser::TokenizeLine("size=-2 0.1 5.0 x", tokens);
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[2].value, -2.0);
    EXPECT_EQ(tokens[3].value, 0.1);  // not rounded through float
    EXPECT_EQ(tokens[4].value, 5.0);
    // A token that is not a number has the value 0.
    EXPECT_EQ(tokens[5].value, 0.0);
}

// TokenizeLine does not clear its output, so a caller that reuses a vector for another line must
// empty it first.
TEST(ScriptLexer, AppendsToTheTokensAlreadyThere)
{
    std::vector<ScriptToken> tokens;
    ScriptParser::TokenizeLine("a", tokens);
    ScriptParser::TokenizeLine("b 1", tokens);
    EXPECT_EQ(Describe(tokens), "0:[a] 0:[b] 2:[1] ");
}

// Pins the numbers, so a kind inserted in the middle of the enum fails here. The strings made by
// Describe depend on them as well.
TEST(ScriptLexer, TokenKindCodesAreTheStoredNumbers)
{
    EXPECT_EQ(static_cast<int>(ScriptTokenType::Word), 0);
    EXPECT_EQ(static_cast<int>(ScriptTokenType::String), 1);
    EXPECT_EQ(static_cast<int>(ScriptTokenType::Number), 2);
    EXPECT_EQ(static_cast<int>(ScriptTokenType::Comment), 3);
    EXPECT_EQ(static_cast<int>(ScriptTokenType::Separator), 4);
    EXPECT_EQ(static_cast<int>(ScriptTokenType::Operator), 5);
    EXPECT_EQ(static_cast<int>(ScriptTokenType::Invalid), 6);
    EXPECT_EQ(sizeof(ScriptTokenType), 4u);
}

// ---------------------------------------------------------------- accessors

ScriptNode MakeNode(const char* line)
{
    std::vector<ScriptToken> tokens;
    ScriptParser::TokenizeLine(line, tokens);
    // The node stands outside any tree, so its links are not meant to be followed. Both integer
    // arguments are 0, and the tokens are moved into it.
    return ScriptNode(0, std::move(tokens), 0);
}

TEST(ScriptNodeAccessors, TypedReadersAnswerOnlyForTheirKind)
{
    std::vector<ScriptToken> tokens;
    // Token 0 is the keyword, 1 to 3 are numbers, 4 is the string name, 5 an empty string, 6 a
    // word and 7 the comment.
    ScriptParser::TokenizeLine("Position -2.7 3 0 \"name\" \"\" word // note", tokens);
    const ScriptNode n(0, std::move(tokens), 0);
    ASSERT_EQ(n.GetTokenCount(), 8);

    // Keywords match without regard to case but over their full length, so a prefix is not enough.
    EXPECT_TRUE(n.IsKeyword(0, "position"));
    EXPECT_TRUE(n.IsKeyword(0, "POSITION"));
    EXPECT_FALSE(n.IsKeyword(0, "Positio"));
    EXPECT_FALSE(n.IsKeyword(4, "name"));  // a string is not a keyword

    EXPECT_EQ(n.GetInt(1), -2);  // toward zero
    EXPECT_FLOAT_EQ(n.GetFloat(1), -2.7f);
    // A number counts as true when it is not 0. Here that is -2.7, while token 3 is 0.
    EXPECT_TRUE(n.GetBool(1));
    EXPECT_FALSE(n.GetBool(3));
    EXPECT_FALSE(n.GetBool(0));  // a word is not a number
    // Asked for the wrong kind, a typed reader gives 0, false or an empty string. It neither
    // converts nor reports an error, so a caller that must tell a real 0 from a missing one has to
    // check the kind first.
    EXPECT_EQ(n.GetInt(0), 0);
    EXPECT_EQ(n.GetFloat(4), 0.0f);

    EXPECT_EQ(Text(n.GetString(4)), "name");
    EXPECT_EQ(Text(n.GetString(0)), "");
    EXPECT_EQ(Text(n.GetWord(0)), "Position");
    EXPECT_EQ(Text(n.GetWord(4)), "");
    // GetText answers for any kind. For a number it gives the rewritten text, not the -2.7 of the
    // line.
    EXPECT_EQ(Text(n.GetText(1)), "-2.700000");
    EXPECT_EQ(Text(n.GetText(7)), "// note");
    EXPECT_TRUE(n.IsComment(7));

    EXPECT_TRUE(n.IsNonEmptyString(4));
    // Token 5 is a string without content, so IsString accepts it and IsNonEmptyString does not.
    EXPECT_FALSE(n.IsNonEmptyString(5));
    EXPECT_TRUE(n.IsString(5));
    // Both ends belong to the range: tokens 1 to 3 are numbers and token 4 is not.
    EXPECT_TRUE(n.AreNumbers(1, 3));
    EXPECT_FALSE(n.AreNumbers(1, 4));
    EXPECT_TRUE(n.AreNumbers(3, 2));  // an empty range
    EXPECT_TRUE(n.AreStrings(4, 4));
    EXPECT_FALSE(n.AreStrings(4, 5));
    // A range whose first index lies after its last is empty and passes, even where it starts past
    // the end of the line.
    EXPECT_TRUE(n.AreStrings(9, 8));

    // Reads tokens 1, 2 and 3, while GetVector2(2) below reads 2 and 3.
    const Vector3 v = n.GetVector3(1);
    EXPECT_FLOAT_EQ(v.x, -2.7f);
    EXPECT_FLOAT_EQ(v.y, 3.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    const Vector2 w = n.GetVector2(2);
    EXPECT_FLOAT_EQ(w.x, 3.0f);
    EXPECT_FLOAT_EQ(w.y, 0.0f);
}

TEST(ScriptNodeAccessors, TokensOutsideTheLineDoNotExist)
{
    const ScriptNode n = MakeNode("Scale 2 3");
    // The valid indexes are 0 to 2. At 2147483647, adding 1 for a vector's next component would
    // overflow. The smallest int is written as a subtraction because 2147483648 does not fit an
    // int.
    for (int i : {-1, 3, 100, 2147483647, -2147483647 - 1})
    {
        EXPECT_EQ(n.GetToken(i), nullptr) << i;
        EXPECT_FALSE(n.IsWord(i)) << i;
        EXPECT_FALSE(n.IsNumber(i)) << i;
        EXPECT_FALSE(n.IsKeyword(i, "Scale")) << i;
        EXPECT_EQ(n.GetInt(i), 0) << i;
        EXPECT_EQ(Text(n.GetText(i)), "") << i;
        EXPECT_EQ(n.GetVector2(i).x, 0.0f) << i;
        EXPECT_EQ(n.GetVector3(i).x, 0.0f) << i;
    }
    // Token 3 does not exist, so the range fails as a whole although 1 and 2 are numbers.
    EXPECT_FALSE(n.AreNumbers(1, 3));
    EXPECT_FALSE(n.AreNumbers(-1, 1));
    // Two numbers are not enough for a Vector3: all three components stay 0.
    const Vector3 v = n.GetVector3(1);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    const Vector2 w = n.GetVector2(1);
    EXPECT_EQ(w.x, 2.0f);
    EXPECT_EQ(w.y, 3.0f);
    // (1, word): not both numbers.
    EXPECT_EQ(MakeNode("P 1 x").GetVector2(1).x, 0.0f);
}

TEST(ScriptNodeAccessors, GetIntSaturatesBeyondTheIntRange)
{
    // Converting a double outside the int range is undefined in C++, so GetInt has to clamp first.
    // The last number is the limit itself and must come through unchanged.
    const ScriptNode n = MakeNode("Big 99999999999 -99999999999.5 2147483647");
    EXPECT_EQ(n.GetInt(1), 2147483647);
    EXPECT_EQ(n.GetInt(2), -2147483647 - 1);
    EXPECT_EQ(n.GetInt(3), 2147483647);
}

// ---------------------------------------------------------------- loading

// Real files in a fresh temporary folder, read through the real file manager.
class ScriptParserLoad : public testing::Test
{
protected:
    // Being alive is enough for Load to use it. It is built before SetUp runs and lasts until
    // after TearDown.
    PCFileManager files;
    std::filesystem::path folder;

    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so it needs a writable string, which then
        // holds the name of the real folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "ScriptParserTest.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        // With an error_code remove_all does not throw on a file error, so a failed clean-up does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string PathOf(const char* name) const { return (folder / name).string(); }

    // Makes missing parent folders and writes in binary mode, so LF, CR and CR LF reach the file
    // as given. The stream closes on return, which puts the whole content in place before a parser
    // opens the file.
    std::string Write(const char* name, const std::string& content) const
    {
        const std::string path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << content;
        return path;
    }

    // The default name is the one that the brace error tests put into their expected messages.
    // Writing the same name again replaces the file.
    bool Load(ScriptParser& parser, const std::string& content, const char* name = "Test.txt")
    {
        return parser.Load(Write(name, content).c_str());
    }
};

// Walks siblings in a loop and recurses only into children, so its stack use grows with the
// nesting. The test with 100000 levels therefore walks its tree with loops of its own.
std::string Shape(const ScriptNode* node)
{
    // word(children) siblings..., with the first token's text as the name.
    std::string out;
    for (; node != nullptr; node = node->GetNextSibling())
    {
        out += Text(node->GetText(0));
        if (node->GetFirstChild() != nullptr)
        {
            out += "(" + Shape(node->GetFirstChild()) + ")";
        }
        if (node->GetNextSibling() != nullptr)
        {
            out += " ";
        }
    }
    return out;
}

TEST_F(ScriptParserLoad, BlockGivesChildrenAndTheNextStatementIsASibling)
{
    ScriptParser parser;
    ASSERT_TRUE(Load(parser, "A\n{\nB\nC\n}\nD\n")) << Text(parser.GetErrorText());
    const ScriptNode* a = parser.GetRoot();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Shape(a), "A(B C) D");
    const ScriptNode* b = a->GetFirstChild();
    const ScriptNode* c = b->GetNextSibling();
    const ScriptNode* d = a->GetNextSibling();
    EXPECT_TRUE(a->IsOpened());
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(c->GetParent(), a);
    EXPECT_EQ(c->GetNextSibling(), nullptr);
    EXPECT_EQ(d->GetParent(), nullptr);
    EXPECT_FALSE(d->IsOpened());
    // The index counts statements in file order and skips brace lines, while the line number
    // counts from 0 and includes them. D is the fourth statement but stands on the sixth line,
    // hence 3 and 5.
    EXPECT_EQ(a->GetIndex(), 0);
    EXPECT_EQ(b->GetIndex(), 1);
    EXPECT_EQ(c->GetIndex(), 2);
    EXPECT_EQ(d->GetIndex(), 3);
    EXPECT_EQ(a->GetLine(), 0);
    EXPECT_EQ(b->GetLine(), 2);
    EXPECT_EQ(d->GetLine(), 5);
    EXPECT_TRUE(parser.GetErrorText().IsEmpty());
}

TEST_F(ScriptParserLoad, EmptyBlockIsOpenedAndClosedWithoutChildren)
{
    ScriptParser parser;
    ASSERT_TRUE(Load(parser, "A\r\n{\r\n}\r\n"));
    const ScriptNode* a = parser.GetRoot();
    ASSERT_NE(a, nullptr);
    // These flags are what tells an empty block from a plain statement, as neither has children.
    EXPECT_TRUE(a->IsOpened());
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(a->GetFirstChild(), nullptr);
    EXPECT_EQ(a->GetNextSibling(), nullptr);
}

TEST_F(ScriptParserLoad, NestedBlocksCloseOneLevelPerBrace)
{
    ScriptParser parser;
    // A line that starts with a closing brace closes one block and the rest of it is dropped, as
    // in "} ignored too". In "F 1 { ignored" the brace is not first, so it opens nothing and D
    // needs just one closing brace.
    ASSERT_TRUE(Load(parser, "A\n{\nB\n{\nC\n}\nE\n{\n}\n}\nD\n{\n  F 1 { ignored\n} ignored too\n"))
        << Text(parser.GetErrorText());
    EXPECT_EQ(Shape(parser.GetRoot()), "A(B(C) E) D(F)");
    const ScriptNode* e = parser.GetRoot()->GetFirstChild()->GetNextSibling();
    EXPECT_EQ(e->GetParent(), parser.GetRoot());
    EXPECT_TRUE(e->IsOpened());
    EXPECT_TRUE(e->IsClosed());
    const ScriptNode* f = parser.GetRoot()->GetNextSibling()->GetFirstChild();
    EXPECT_EQ(f->GetTokenCount(), 4);  // "{" inside a statement is just a word
}

TEST_F(ScriptParserLoad, CommentAndBlankLinesMakeNoNode)
{
    ScriptParser parser;
    ASSERT_TRUE(Load(parser, "// head\n\n   \nA 1 // tail\n  // indented\nB\n"));
    EXPECT_EQ(Shape(parser.GetRoot()), "A B");
    // A, 1 and the comment. A comment after a statement stays in that node as a token, so code
    // that counts tokens must allow for it.
    EXPECT_EQ(parser.GetRoot()->GetTokenCount(), 3);
    EXPECT_EQ(parser.GetRoot()->GetNextSibling()->GetIndex(), 1);
}

TEST_F(ScriptParserLoad, NulByteEndsItsLineOnly)
{
    ScriptParser parser;
    // The length is passed because a plain C string would end at the zero byte. The junk after it
    // includes an open quote, which would give an Invalid token if it were read.
    ASSERT_TRUE(Load(parser, std::string("A 1\0 junk \"\nB 2\n", 16)));
    EXPECT_EQ(Shape(parser.GetRoot()), "A B");
    EXPECT_EQ(parser.GetRoot()->GetTokenCount(), 2);
}

TEST_F(ScriptParserLoad, LastLineWithoutLineEndIsRead)
{
    // Without a final line end only the end of the buffer closes the last line, and it must still
    // become a node. The single-line content covers the case where that line is also the root.
    for (const char* content : {"A 1\nB 2", "A 1\r\nB 2", "A 1\rB 2", "B 2"})
    {
        ScriptParser parser;
        ASSERT_TRUE(Load(parser, content)) << content;
        const ScriptNode* last = parser.GetRoot();
        while (last->GetNextSibling() != nullptr)
        {
            last = last->GetNextSibling();
        }
        EXPECT_EQ(Text(last->GetText(0)), "B") << content;
        EXPECT_EQ(last->GetInt(1), 2) << content;
    }
}

TEST_F(ScriptParserLoad, FileOfCommentsOnlyLoadsWithoutARoot)
{
    ScriptParser parser;
    ASSERT_TRUE(Load(parser, "// nothing but a comment"));
    // A successful load can leave no root, so callers must take the return value as the result and
    // still check the root before using it.
    EXPECT_EQ(parser.GetRoot(), nullptr);
}

struct LineCase
{
    const char* name;
    const char* content;
    std::vector<int> lines;  // of the statements, in file order
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptParserLines : public ScriptParserLoad, public testing::WithParamInterface<LineCase>
{
};

TEST_P(ScriptParserLines, StatementLinesFollowTheLineEndRules)
{
    const LineCase& c = GetParam();
    ScriptParser parser;
    ASSERT_TRUE(Load(parser, c.content)) << Text(parser.GetErrorText());
    std::vector<int> lines;
    // Visits top-level nodes only, which is enough because no case puts a statement inside a
    // block.
    for (const ScriptNode* node = parser.GetRoot(); node != nullptr; node = node->GetNextSibling())
    {
        lines.push_back(node->GetLine());
    }
    EXPECT_EQ(lines, c.lines) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    LfCrLfAndCr, ScriptParserLines,
    testing::Values(LineCase{"Lf", "A\nB\nC\n", {0, 1, 2}},
                    LineCase{"CrLf", "A\r\nB\r\nC\r\n", {0, 1, 2}},
                    LineCase{"Cr", "A\rB\rC\r", {0, 1, 2}},
                    // LF-only blank lines are not counted; CR ones are.
                    LineCase{"LfBlankLines", "A\n\n\nB\n", {0, 1}},
                    LineCase{"CrLfBlankLines", "A\r\n\r\n\r\nB\r\n", {0, 3}},
                    LineCase{"CrBlankLines", "A\r\r\rB\r", {0, 3}},
                    LineCase{"LfLeadingBlankLine", "\nA\n", {0}},
                    LineCase{"CrLfLeadingBlankLine", "\r\nA\r\n", {1}},
                    // Blanks, comments and brace lines are lines with text:
                    // they count in every style.
                    LineCase{"LfBlanksAndComments", "A\n  \n// c\nB\n", {0, 3}},
                    LineCase{"LfAfterABlock", "A\n{\n}\n\nB\n", {0, 3}},
                    LineCase{"Mixed", "A\n\r\nB\r\rC", {0, 2, 4}}));

struct ErrorCase
{
    const char* name;
    const char* content;
    const char* message;  // after "Script file " and the path
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptParserBraceErrors : public ScriptParserLoad, public testing::WithParamInterface<ErrorCase>
{
};

TEST_P(ScriptParserBraceErrors, LoadFailsWithTheExactMessage)
{
    const ErrorCase& c = GetParam();
    ScriptParser parser;
    EXPECT_FALSE(Load(parser, c.content)) << c.name;
    // Compares the complete text with the path. The messages about an opening brace have no line
    // end, while those about a closing or missing one finish with \r\n.
    EXPECT_EQ(Text(parser.GetErrorText()), "Script file " + PathOf("Test.txt") + c.message) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    UnmatchedBraces, ScriptParserBraceErrors,
    testing::Values(
        ErrorCase{"OpeningBraceFirst", "{\nA\n", " has an opening brace with no parent node, line 0"},
        ErrorCase{"OpeningBraceAfterComment", "// c\r\n\r\n{\r\n", " has an opening brace with no parent node, line 2"},
        // The one message that prints the line index plus one.
        ErrorCase{"TwoOpeningBraces", "A\n{\n{\n", " has an opening brace with an empty parent node, line 3"},
        ErrorCase{"OpeningBraceAfterEmptyBlock", "A\n{\n}\n{\n}\n", " has an opening brace with an empty parent node, line 4"},
        ErrorCase{"TwoOpeningBracesAfterLfBlank", "A\n\n{\n{\n", " has an opening brace with an empty parent node, line 3"},
        ErrorCase{"ClosingBraceFirst", "}\n", " has a closing brace with no parent node, line 0\r\n"},
        ErrorCase{"ClosingBraceAfterPlainStatement", "A\n}\n", ", the parent node doesn't have an opening brace, line 1\r\n"},
        ErrorCase{"ClosingBraceAfterCrLfBlank", "A\r\n\r\n}\r\n", ", the parent node doesn't have an opening brace, line 2\r\n"},
        ErrorCase{"ExtraBraceAfterEmptyBlock", "A\n{\n}\n}\n", ", the node doesn't have an opening brace, line 3\r\n"},
        ErrorCase{"ExtraBraceAfterBlock", "A\n{\nB\n}\n}\n", ", the node doesn't have an opening brace, line 4\r\n"},
        ErrorCase{"MissingClosingBrace", "A\n{\nB\n", ", missing closing brace, line 1\r\n"},
        ErrorCase{"MissingClosingBraceOfEmptyBlock", "A\n{\n", ", missing closing brace, line 1\r\n"},
        ErrorCase{"MissingInnerClosingBrace", "A\n{\nB\n{\nC\n}\n", ", missing closing brace, line 1\r\n"},
        // The message names the file's first "{", even when that block was
        // closed and a later one is left open.
        ErrorCase{"MissingClosingBraceOfLaterBlock", "A\n{\n}\nB\n{\nC\n", ", missing closing brace, line 1\r\n"}));

TEST_F(ScriptParserLoad, MissingOrEmptyFileFails)
{
    Write("Empty.txt", "");
    // A missing file, an empty one and a missing folder give the same message, so a caller cannot
    // tell them apart by the text.
    for (const std::string& path : {PathOf("Missing.txt"), PathOf("Empty.txt"), PathOf("NoFolder/A.txt")})
    {
        ScriptParser parser;
        EXPECT_FALSE(parser.Load(path.c_str())) << path;
        EXPECT_EQ(Text(parser.GetErrorText()), "Couldn't load the script file " + path + "\r\n");
        EXPECT_EQ(parser.GetRoot(), nullptr);
    }
}

TEST_F(ScriptParserLoad, InPackOnlyModeALooseFileIsNotRead)
{
    // Once the packs are mounted, text content must come from a pack: the
    // size query no longer sees loose files, even though a load would.
    const std::string path = Write("Loose.txt", "A 1\n");
    files.SetPackOnly(true);
    ScriptParser parser;
    EXPECT_FALSE(parser.Load(path.c_str()));
    EXPECT_EQ(Text(parser.GetErrorText()), "Couldn't load the script file " + path + "\r\n");
    // The same path loads once the mode is off, which shows that the mode and not the file caused
    // the failure.
    files.SetPackOnly(false);
    ScriptParser again;
    EXPECT_TRUE(again.Load(path.c_str()));
}

// The file manager's answers, scripted: a size query that disagrees with the
// load, as a file that changes between the two calls would.
class ScriptParserScriptedFiles : public testing::Test
{
protected:
    // As a member it is the instance that Load finds, so these tests touch no disk.
    MemoryFileManager files;
};

TEST_F(ScriptParserScriptedFiles, AsksForTheSizeThenLoadsTheWholeFile)
{
    files.files["Worlds/Start.txt"] = "A\n";
    ScriptParser parser;
    ASSERT_TRUE(parser.Load("Worlds/Start.txt"));
    // Exactly one query and one load, in this order. A second read or a different path would show
    // up in the list.
    EXPECT_EQ(files.calls, (std::vector<std::string>{"size Worlds/Start.txt", "load Worlds/Start.txt"}));

    // A size of 0 fails before anything is loaded.
    files.calls.clear();
    files.files["Loose.txt"] = "A\n";
    // The content is there and a load would succeed, so the failure can only come from the
    // reported 0.
    files.reportedSizes["Loose.txt"] = 0;
    ScriptParser other;
    EXPECT_FALSE(other.Load("Loose.txt"));
    EXPECT_EQ(files.calls, (std::vector<std::string>{"size Loose.txt"}));
}

TEST_F(ScriptParserScriptedFiles, FileThatFailsToLoadAfterItsSizeIsKnownFails)
{
    // Empty content makes the load return 0 although the size query promises 10 bytes. The parser
    // has to check both answers.
    files.files["Unreadable.txt"] = "";
    files.reportedSizes["Unreadable.txt"] = 10;
    ScriptParser parser;
    EXPECT_FALSE(parser.Load("Unreadable.txt"));
    EXPECT_EQ(Text(parser.GetErrorText()), "Couldn't load the script file Unreadable.txt\r\n");
}

TEST_F(ScriptParserScriptedFiles, FileThatChangedSizeAfterTheSizeQueryIsReadAsLoaded)
{
    // Only the loaded bytes are scanned: a size query that is too small or
    // too large cannot make the scan stop early or run past the buffer.
    files.files["Grown.txt"] = "A 1\nB 2\nC 3";
    // A scan limited to two bytes would see only "A " and lose B and C.
    files.reportedSizes["Grown.txt"] = 2;
    files.files["Shrunk.txt"] = "A 1";
    // The buffer holds three bytes, so a scan that went by the 4000 reported here would read far
    // past its end.
    files.reportedSizes["Shrunk.txt"] = 4000;
    ScriptParser grown;
    ASSERT_TRUE(grown.Load("Grown.txt"));
    EXPECT_EQ(Shape(grown.GetRoot()), "A B C");
    ScriptParser shrunk;
    ASSERT_TRUE(shrunk.Load("Shrunk.txt"));
    EXPECT_EQ(Shape(shrunk.GetRoot()), "A");
}

TEST(ScriptParserError, WithoutAFileManagerLoadFails)
{
    // No fixture here, so no file manager exists: a parser used before the
    // engine made one fails cleanly.
    ASSERT_EQ(FileManager::GetInstance(), nullptr);
    ScriptParser parser;
    EXPECT_FALSE(parser.Load("A.txt"));
    EXPECT_EQ(Text(parser.GetErrorText()), "Couldn't load the script file A.txt\r\n");
}

TEST_F(ScriptParserLoad, SecondLoadReplacesTheFirstTree)
{
    ScriptParser parser;
    ASSERT_TRUE(Load(parser, "A\n{\nB\n}\n", "One.txt"));
    // Fails at its first brace. The tree of the first file must be gone by then, or a caller could
    // take it for the content of the second.
    EXPECT_FALSE(Load(parser, "}\n", "Two.txt"));
    EXPECT_EQ(parser.GetRoot(), nullptr);
    ASSERT_TRUE(Load(parser, "C\n", "Three.txt"));
    EXPECT_EQ(Shape(parser.GetRoot()), "C");
    // Indexes start again at 0 with each load, and the next check shows that a good load clears
    // the earlier error text.
    EXPECT_EQ(parser.GetRoot()->GetIndex(), 0);
    EXPECT_TRUE(parser.GetErrorText().IsEmpty());
}

// Runs work on a thread with a stack far smaller than the main thread's, so a
// walk that recursed once per line would overflow it.
void RunOnSmallStack(void (*work)(void*), void* context)
{
    // pthread_create passes on a single pointer, so the function and its context travel together.
    // The struct lives in this frame, which stays valid because the thread is joined before the
    // function returns.
    struct Call
    {
        void (*work)(void*);
        void* context;
    } call{work, context};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // 512 KiB shared by 100000 levels leaves about five bytes for each, less than a call frame
    // needs.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            Call* c = static_cast<Call*>(argument);
            c->work(c->context);
            return nullptr;
        },
        &call);
    // The attributes are used only while the thread is created, so they can go before the join.
    // Doing it ahead of the assertion releases them on failure too.
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    pthread_join(thread, nullptr);
}

// Declared outside the test so that the thread's lambda, which must capture nothing to become a
// function pointer, can use it.
constexpr int HugeLineCount = 100000;

TEST_F(ScriptParserLoad, HundredThousandSiblingsOrNestedLevelsLoadAndFreeOnASmallStack)
{
    constexpr int Count = HugeLineCount;
    std::string flat;
    for (int i = 0; i < Count; ++i)
    {
        flat += "Line " + std::to_string(i) + "\n";
    }
    std::string nested;
    for (int i = 0; i < Count; ++i)
    {
        // Each level takes two lines here and a closing brace further down, which with the leaf
        // makes 300001 lines.
        nested += "Level\n{\n";
    }
    nested += "Leaf\n";
    for (int i = 0; i < Count; ++i)
    {
        nested += "}\n";
    }
    // Carries both paths to the thread through one pointer. The files are written before the
    // thread starts, so only loading, walking and freeing run on the small stack.
    struct Files
    {
        std::string flat;
        std::string nested;
    } written{Write("Flat.txt", flat), Write("Nested.txt", nested)};

    RunOnSmallStack(
        [](void* context) {
            const Files& paths = *static_cast<const Files*>(context);
            {
                // Destroyed at the end of this block, still on the small stack, so freeing a chain
                // of 100000 siblings is tested along with loading it.
                ScriptParser parser;
                EXPECT_TRUE(parser.Load(paths.flat.c_str())) << Text(parser.GetErrorText());
                int siblings = 0;
                const ScriptNode* last = nullptr;
                for (const ScriptNode* node = parser.GetRoot(); node != nullptr; node = node->GetNextSibling())
                {
                    ++siblings;
                    last = node;
                }
                EXPECT_EQ(siblings, HugeLineCount);
                // After a failed load there is no last node, and the test should then report the
                // error above and not crash.
                if (last != nullptr)
                {
                    EXPECT_EQ(last->GetInt(1), HugeLineCount - 1);
                    EXPECT_EQ(last->GetLine(), HugeLineCount - 1);
                }
            }
            {
                ScriptParser parser;
                EXPECT_TRUE(parser.Load(paths.nested.c_str())) << Text(parser.GetErrorText());
                int depth = 0;
                // Goes down through first children only, as each level holds a single node. The
                // leaf adds one to the 100000 levels.
                for (const ScriptNode* node = parser.GetRoot(); node != nullptr; node = node->GetFirstChild())
                {
                    ++depth;
                }
                EXPECT_EQ(depth, HugeLineCount + 1);
            }
        },
        &written);
}

TEST(ScriptParserError, SetErrorFormatsAndCutsAtTheBuffer)
{
    ScriptParser parser;
    // The path holds a %s of its own. It must appear unchanged, which fails if the finished text
    // is used as a format again.
    parser.SetError("Script file %s, line %d", "a%sb.txt", 7);
    EXPECT_EQ(Text(parser.GetErrorText()), "Script file a%sb.txt, line 7");

    // Longer than the buffer, so the message has to be cut.
    const std::string longPath(10000, 'p');
    parser.SetError("Couldn't load the script file %s\r\n", longPath.c_str());
    const std::string text = Text(parser.GetErrorText());
    // One place in the buffer goes to the terminating zero. The cut takes the end of the text, so
    // the 30 characters before the path stay whole.
    EXPECT_EQ(text.size(), static_cast<size_t>(ScriptParser::ErrorBufferSize - 1));
    EXPECT_EQ(text.substr(0, 30), "Couldn't load the script file ");
}

} // namespace
} // namespace velmar
