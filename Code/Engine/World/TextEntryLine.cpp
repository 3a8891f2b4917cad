// TextEntryLine: one frame of typing at a time. See TextEntryLine.h.
#include "World/TextEntryLine.h"

#include "Foundation/KeyNames.h"
#include "Platform/InputManager.h"
#include "Platform/Keyboard.h"

namespace velmar
{

namespace
{

// Later readers of this frame no longer see the key pressed.
void Consume(Keyboard& keyboard, int code)
{
    keyboard.pressed[code] = 0;
}

} // namespace

// Tested in this order, so of two keys pressed in one frame the earlier one
// is typed.
const std::array<TextEntryLine::Key, TextEntryLine::KeyCount> TextEntryLine::Keys = {{
    // The main row's digits, 0 first.
    {0x0B, '0', '0'},
    {0x02, '1', '1'},
    {0x03, '2', '2'},
    {0x04, '3', '3'},
    {0x05, '4', '4'},
    {0x06, '5', '5'},
    {0x07, '6', '6'},
    {0x08, '7', '7'},
    {0x09, '8', '8'},
    {0x0A, '9', '9'},
    // The keypad's digits.
    {0x52, '0', '0'},
    {0x4F, '1', '1'},
    {0x50, '2', '2'},
    {0x51, '3', '3'},
    {0x4B, '4', '4'},
    {0x4C, '5', '5'},
    {0x4D, '6', '6'},
    {0x47, '7', '7'},
    {0x48, '8', '8'},
    {0x49, '9', '9'},
    {0x1E, 'a', 'A'},
    {0x30, 'b', 'B'},
    {0x2E, 'c', 'C'},
    {0x20, 'd', 'D'},
    {0x12, 'e', 'E'},
    {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},
    {0x23, 'h', 'H'},
    {0x17, 'i', 'I'},
    {0x24, 'j', 'J'},
    {0x25, 'k', 'K'},
    {0x26, 'l', 'L'},
    {0x32, 'm', 'M'},
    {0x31, 'n', 'N'},
    {0x18, 'o', 'O'},
    {0x19, 'p', 'P'},
    {0x10, 'q', 'Q'},
    {0x13, 'r', 'R'},
    {0x1F, 's', 'S'},
    {0x14, 't', 'T'},
    {0x16, 'u', 'U'},
    {0x2F, 'v', 'V'},
    {0x11, 'w', 'W'},
    {0x2D, 'x', 'X'},
    {0x15, 'y', 'Y'},
    {0x2C, 'z', 'Z'},
    {0x39, ' ', ' '},
}};

TextEntryLine::TextEntryLine(uint32_t maximum, const char* text) : maximumLength(maximum)
{
    Reserve(maximum);
    if (text != nullptr)
    {
        Assign(text);
    }
}

TextEntryLine::~TextEntryLine() = default;

void TextEntryLine::SetMaximumLength(uint32_t maximum)
{
    // Not reserved: the length comes from scripts, and the text grows as
    // it is typed.
    maximumLength = maximum;
    Erase(0, Length());
    cursor = 0;
}

bool TextEntryLine::Update()
{
    Keyboard* keyboard = InputManager::CurrentKeyboard();
    return keyboard != nullptr && Update(*keyboard);
}

bool TextEntryLine::Update(Keyboard& keyboard)
{
    cancelled = false;
    if (keyboard.WasKeyPressed(KeyCode::Escape))
    {
        cancelled = true;
        return true;
    }
    if (keyboard.WasKeyPressed(KeyCode::Return))
    {
        Consume(keyboard, KeyCode::Return);
        return true;
    }
    if (keyboard.WasKeyPressed(KeyCode::Left))
    {
        Consume(keyboard, KeyCode::Left);
        if (cursor > 0)
        {
            --cursor;
        }
        return false;
    }
    if (keyboard.WasKeyPressed(KeyCode::Right))
    {
        Consume(keyboard, KeyCode::Right);
        if (cursor < Length())
        {
            ++cursor;
        }
        return false;
    }

    // Written as length + 1 < maximum rather than length < maximum - 1,
    // which would wrap round for a maximum of 0 and accept everything.
    if (Length() + 1 < maximumLength)
    {
        const bool changeCase = keyboard.shift != keyboard.capsLock;
        for (const Key& key : Keys)
        {
            if (keyboard.WasKeyPressed(key.code))
            {
                InsertChar(changeCase ? key.changed : key.normal);
                break;
            }
        }
    }

    if (!IsEmpty())
    {
        if (keyboard.WasKeyPressed(KeyCode::Backspace))
        {
            DeleteBeforeCursor();
        }
        else if (keyboard.WasKeyPressed(KeyCode::Delete))
        {
            DeleteAtCursor();
        }
    }
    return false;
}

void TextEntryLine::InsertChar(char ch)
{
    const char text[2] = {ch, '\0'};
    if (cursor > Length())
    {
        cursor = Length();
    }
    Insert(cursor, text);
    ++cursor;
}

void TextEntryLine::DeleteBeforeCursor()
{
    if (cursor > 0 && cursor <= Length())
    {
        Erase(cursor - 1, 1);
        --cursor;
    }
}

void TextEntryLine::DeleteAtCursor()
{
    if (cursor < Length())
    {
        Erase(cursor, 1);
    }
}

} // namespace velmar
