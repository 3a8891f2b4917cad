// StringResource: one display text of a string bank, kept under its key.
//
// The resource name is the key (8-bit, case-sensitive, unique across every
// loaded bank); the text is UCS-2 so that any script can be shown. The file
// path is the bank file the text came from. StringContainer creates these
// while it loads a bank; 2D texts, interactions and scripts look them up by
// key.
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/WideString.h"

namespace velmar
{

class StringResource : public Resource
{
public:
    StringResource();
    ~StringResource() override;

    const WideString& GetText() const { return text; }
    void SetText(const WideString& newText) { text = newText; }

private:
    WideString text;
};

} // namespace velmar
