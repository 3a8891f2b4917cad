// StringContainer: every loaded string-bank text, by key.
//
// One instance, created by the engine. Load(bank) reads "Strings/" + bank +
// ".txt" through the file manager and creates one StringResource per line in
// the current group, which the world loader sets to the world's name, so a
// world's banks are released with the world (ReleaseGroup).
//
// A bank file is UTF-16 little-endian, starts with the byte-order mark (bytes
// FF FE) and has an even size. Lines end at LF; CR is dropped wherever it
// stands. Blank lines and lines starting with "//" are skipped. Every other
// line reads
//
//     "key" <anything> "text" <anything>
//
// The key runs to the next quote and has no escapes; it is narrowed to 8-bit
// text with "?" for every character outside 0-127 and 160-255. The text runs
// to the next quote not preceded by a backslash; \n \r \t and \" are its only
// escapes (there is none for a backslash itself). The first bad line, or a
// key already held, ends the load with false after a logged error; the
// strings of earlier lines stay.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Foundation/StringResource.h"

#include <string>

namespace velmar
{

class StringContainer : public MapContainer_DefaultCreate<StringResource>, public Singleton<StringContainer>
{
public:
    StringContainer();
    ~StringContainer() override;

    bool Load(const String& bankName);

private:
    // One line without its LF and CRs; false after logging its error.
    bool LoadLine(const std::u16string& line, const String& path);
};

} // namespace velmar
