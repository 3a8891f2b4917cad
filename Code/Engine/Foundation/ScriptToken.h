// ScriptToken: one lexical piece of a line of a definition file.
//
// The lexer (ScriptParser::TokenizeLine) sorts every piece into one of the
// kinds below; loaders test the kind before they read the text or the value.
// The kind codes are stored as 32-bit numbers and are part of the format's
// contract with every loader, so they never change:
//
//     0 Word       a name or keyword; also "{", "}", "_name", "$x" at a
//                  token's end
//     1 String     a quoted token: quotes removed, \n \r \t \" applied
//     2 Number     digits with at most one '.', optionally signed; the text
//                  is rewritten to "%f" (a '.' seen) or "%d" form
//     3 Comment    "//" to the end of the line, "//" included
//     4 Separator  ( ) [ ] ,
//     5 Operator   <= >= << >> < > += -= + - := != = * / % ! & ^ | ? # @ : ;
//     6 Invalid    a quote without its closing quote, a lone quote, or a
//                  malformed number; the text is the raw source
//
// value is meaningful for numbers only (0 for every other kind).
#pragma once

#include "Foundation/String.h"

#include <cstdint>

namespace velmar
{

enum class ScriptTokenType : int32_t
{
    Word = 0,
    String = 1,
    Number = 2,
    Comment = 3,
    Separator = 4,
    Operator = 5,
    Invalid = 6,
};

struct ScriptToken
{
    String text;
    ScriptTokenType kind = ScriptTokenType::Invalid;
    double value = 0.0;

    ScriptToken() = default;
    ScriptToken(const String& tokenText, ScriptTokenType tokenKind, double tokenValue = 0.0)
        : text(tokenText), kind(tokenKind), value(tokenValue)
    {
    }
};

} // namespace velmar
