// MaterialFileException: what the material-file reader throws, by value.
//
// Thrown and caught inside MaterialFile (a lookup of a name the reader has
// not read, a second video line in one definition); it carries no text, so
// whoever catches it logs its own message. GetMaterial lets code 0 through
// to its caller, which asked for the name.
#pragma once

namespace velmar
{

enum class MaterialFileException : int
{
    NoSuchMaterial = 0,
    SecondVideo = 1,
};

} // namespace velmar
