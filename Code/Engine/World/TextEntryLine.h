// TextEntryLine: the one-line text a world lets the user type (a name, an
// answer), edited straight from the keyboard's per-frame key state rather
// than from window messages.
//
// The line is the String itself, plus a maximum length, a cursor (the
// insertion point, 0 to the text's length) and whether the last update ended
// with Escape. Each Update is one frame of editing: Escape or Enter ends the
// entry; Left and Right move the cursor and end that frame's editing; else
// at most one character is typed, then Backspace or Delete may erase one.
//
// Typing: the first key of the scan-code table (main-row digits, keypad
// digits, the letters A to Z, Space) that was pressed this frame; letters
// change case when exactly one of Shift and Caps Lock is on, digits never do
// (no symbols are produced). A character is typed only while the text stays
// at least one short of the maximum: a maximum of 64 holds 63 characters,
// and a maximum of 0 or 1 holds none.
//
// Enter, Left and Right are consumed (their pressed state is cleared so
// that later readers of the frame do not see them); Escape is not, so the
// engine's quit-on-Escape test still sees it, and neither are the typing
// keys, Backspace and Delete.
//
//     TextEntryLine line(64, nullptr);
//     if (line.Update(keyboard)) { finished = true; cancelled = line.IsCancelled(); }
#pragma once

#include "Foundation/String.h"

#include <array>
#include <cstdint>

namespace velmar
{

class Keyboard;

class TextEntryLine : public String
{
public:
    // One key of the typing table: its DirectInput code and the character
    // it types without and with the case change.
    struct Key
    {
        uint8_t code;
        char normal;
        char changed;
    };
    static constexpr int KeyCount = 47;
    static const std::array<Key, KeyCount> Keys;

    // text may be null (empty).
    TextEntryLine(uint32_t maximum, const char* text);
    ~TextEntryLine() override;

    // One frame of editing from the input manager's keyboard (nothing, and
    // false, without one); true when the entry finished this frame.
    bool Update();
    bool Update(Keyboard& keyboard);

    // Inserts at the cursor and moves the cursor past the character.
    void InsertChar(char ch);
    // Backspace: the character before the cursor, when there is one.
    void DeleteBeforeCursor();
    // Delete: the character at the cursor, when there is one.
    void DeleteAtCursor();

    // Empties the text and puts the cursor at 0.
    void SetMaximumLength(uint32_t maximum);
    uint32_t GetMaximumLength() const { return maximumLength; }
    uint32_t GetCursor() const { return cursor; }
    bool IsCancelled() const { return cancelled; }

private:
    uint32_t maximumLength;
    uint32_t cursor = 0;
    bool cancelled = false;
};

} // namespace velmar
