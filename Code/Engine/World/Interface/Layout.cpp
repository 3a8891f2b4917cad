// Layout: reading a layout block into its element tree (see Layout.h).
#include "World/Interface/Layout.h"

#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Foundation/ScriptNode.h"
#include "Graphics/Font.h"
#include "Graphics/FontContainer.h"
#include "World/Interface/Entity2DContainer.h"

namespace velmar
{

namespace
{

int LineNumber(const ScriptNode& line)
{
    return line.GetLine() + 1;
}

// "Error: LayoutContainer::Load(), illegal <keyword> command in file %s,
// line %d\r\n", the message of most bad arguments.
bool IllegalCommand(const char* keyword, const String& path, const ScriptNode& line)
{
    LogLine("Error: LayoutContainer::Load(), illegal %s command in file %s, line %d\r\n", keyword, path.GetText(),
            LineNumber(line));
    // The result is fixed so that a reader can log and fail in a single return statement, and so
    // that ReadProperty can use the call as the failing half of a conditional.
    return false;
}

// One word of a small set, by its value; -1 for none.
struct WordValue
{
    const char* word;
    // Must not be negative: FindWord returns -1 for no match, and ReadWord takes anything below 0
    // as an unrecognised word.
    int32_t value;
};

// Searches the half-open range from first up to but not including last. Word 0 of the line is the
// keyword itself, so the argument compared is word 1.
int32_t FindWord(const ScriptNode& line, const WordValue* first, const WordValue* last)
{
    for (const WordValue* entry = first; entry != last; ++entry)
    {
        if (line.IsKeyword(1, entry->word))
        {
            return entry->value;
        }
    }
    return -1;
}

// "centre" has the same value 1 on both axes, but the outer words differ, so each axis needs its
// own table: "top" after XAlignment is reported as unrecognised.
constexpr WordValue XAlignments[] = {
    {"left", Entity2D::AlignLeft}, {"centre", Entity2D::AlignCentre}, {"right", Entity2D::AlignRight}};
constexpr WordValue YAlignments[] = {
    {"top", Entity2D::AlignTop}, {"centre", Entity2D::AlignCentre}, {"bottom", Entity2D::AlignBottom}};
constexpr WordValue Orientations[] = {{"horizontal", LayoutElement::Horizontal},
                                      {"vertical", LayoutElement::Vertical}};

// A word of the set into field: "illegal <keyword> command" without a word,
// "unrecognised <keyword>" for another word.
template <size_t N>
bool ReadWord(const ScriptNode& line, const String& path, const char* keyword, const WordValue (&words)[N],
              int32_t& field)
{
    if (!line.IsWord(1))
    {
        return IllegalCommand(keyword, path, line);
    }
    // N is deduced from the array, so a table can grow without any count to update. For
    // "XAlignment centre" the second entry matches and 1 is stored.
    const int32_t value = FindWord(line, words, words + N);
    if (value < 0)
    {
        LogLine("Error: LayoutContainer::Load(), unrecognised %s in file %s, line %d\r\n", keyword, path.GetText(),
                LineNumber(line));
        return false;
    }
    // Written only after both checks, so a rejected line leaves the element's earlier value in
    // place.
    field = value;
    return true;
}

// Takes items 1 and 2 of the line as x and y. The keyword serves only the error message, which is
// why it may differ from the word in the file.
bool ReadPair(const ScriptNode& line, const String& path, const char* keyword, Vector2& field)
{
    if (!line.AreNumbers(1, 2))
    {
        return IllegalCommand(keyword, path, line);
    }
    field = line.GetVector2(1);
    return true;
}

bool ReadNumber(const ScriptNode& line, const String& path, const char* keyword, float& field)
{
    if (!line.IsNumber(1))
    {
        return IllegalCommand(keyword, path, line);
    }
    field = line.GetFloat(1);
    return true;
}

// Applies the same IsNumber test as ReadNumber; only the conversion by GetInt differs.
bool ReadInteger(const ScriptNode& line, const String& path, const char* keyword, int32_t& field)
{
    if (!line.IsNumber(1))
    {
        return IllegalCommand(keyword, path, line);
    }
    field = line.GetInt(1);
    return true;
}

// An empty string is refused as well as a missing one, so a line such as Texture cannot be used to
// clear a name set earlier.
bool ReadName(const ScriptNode& line, const String& path, const char* keyword, String& field)
{
    if (!line.IsNonEmptyString(1))
    {
        return IllegalCommand(keyword, path, line);
    }
    field = line.GetString(1);
    return true;
}

// The block of a Scrollbars, HorizontalScrollbar or VerticalScrollbar line.
bool ReadScrollbars(const ScriptNode& line, const String& path, LayoutElement& element)
{
    // A line without a block passes straight through and succeeds, leaving the element's height
    // and definitions as they were. Both bars share these fields, so a later scrollbar line
    // overwrites what an earlier one gave.
    for (const ScriptNode* entry = line.GetFirstChild(); entry != nullptr; entry = entry->GetNextSibling())
    {
        if (entry->IsKeyword(0, "Height"))
        {
            if (!ReadNumber(*entry, path, "Height", element.scrollbarHeight))
            {
                return false;
            }
        }
        else if (entry->IsKeyword(0, "Definitions"))
        {
            // The whole run of strings is checked before the first is copied, so a short list
            // never leaves the array half replaced.
            if (!entry->AreStrings(1, LayoutElement::ScrollbarDefinitionCount))
            {
                return IllegalCommand("Definitions", path, *entry);
            }
            for (int i = 0; i < LayoutElement::ScrollbarDefinitionCount; ++i)
            {
                element.scrollbarDefinitions[i] = entry->GetString(1 + i);
            }
        }
        else if (!entry->IsComment(0))
        {
            LogLine("Error: LayoutContainer::Load(), illegal command in file %s, line %d\r\n", path.GetText(),
                    LineNumber(*entry));
            return false;
        }
    }
    return true;
}

// One property line; matched (true) when its keyword is one of the table's,
// with ok telling whether it was read.
bool ReadProperty(const ScriptNode& line, const String& path, LayoutElement& element, bool& ok)
{
    // Set first because several branches, such as Optional and Shadow, have nothing that can fail
    // and never touch it.
    ok = true;
    if (line.IsKeyword(0, "OptionalParent"))
    {
        element.optionalParent = true;
    }
    else if (line.IsKeyword(0, "Optional"))
    {
        element.optional = true;
    }
    else if (line.IsKeyword(0, "Translation"))
    {
        ok = ReadPair(line, path, "Translation", element.translation);
    }
    else if (line.IsKeyword(0, "Size"))
    {
        ok = ReadPair(line, path, "Size", element.size);
    }
    else if (line.IsKeyword(0, "ScrollSize"))
    {
        ok = ReadPair(line, path, "ScrollSize", element.scrollSize);
    }
    else if (line.IsKeyword(0, "Offset"))
    {
        // The system's message names it OffsetSize.
        ok = ReadPair(line, path, "OffsetSize", element.offset);
    }
    else if (line.IsKeyword(0, "Colour"))
    {
        // All four components are required; a colour with only three numbers is an error and does
        // not get a default fourth.
        ok = line.AreNumbers(1, 4) ? true : IllegalCommand("Colour", path, line);
        if (ok)
        {
            element.colour = Colour(line.GetFloat(1), line.GetFloat(2), line.GetFloat(3), line.GetFloat(4));
        }
    }
    else if (line.IsKeyword(0, "Transparency"))
    {
        ok = ReadNumber(line, path, "Transparency", element.transparency);
    }
    else if (line.IsKeyword(0, "Gap"))
    {
        ok = ReadNumber(line, path, "Gap", element.gap);
    }
    else if (line.IsKeyword(0, "Capacity"))
    {
        ok = ReadInteger(line, path, "Capacity", element.capacity);
    }
    else if (line.IsKeyword(0, "Shadow"))
    {
        element.shadow = line.GetSwitch(1);
    }
    else if (line.IsKeyword(0, "Font"))
    {
        String fontName;
        ok = ReadName(line, path, "Font", fontName);
        if (ok)
        {
            // The font is looked up now and the element is handed the Font, not its name, so the
            // font must already be in the container when the layout is read. A missing container
            // is reported like a missing font.
            FontContainer* fonts = FontContainer::GetInstance();
            Font* font = fonts != nullptr ? fonts->GetFont(fontName) : nullptr;
            if (font == nullptr)
            {
                LogLine("Error: LayoutContainer::Load(), the Font %s doesn't exist, referenced in file %s, line "
                        "%d\r\n",
                        fontName.GetText(), path.GetText(), LineNumber(line));
                ok = false;
            }
            else
            {
                element.TakeFont(font);
            }
        }
    }
    else if (line.IsKeyword(0, "Definition"))
    {
        // Unlike Font, only the name is kept; nothing here checks that it refers to anything.
        ok = ReadName(line, path, "Definition", element.definition);
    }
    else if (line.IsKeyword(0, "XAlignment"))
    {
        ok = ReadWord(line, path, "XAlignment", XAlignments, element.xAlignment);
    }
    else if (line.IsKeyword(0, "YAlignment"))
    {
        ok = ReadWord(line, path, "YAlignment", YAlignments, element.yAlignment);
    }
    else if (line.IsKeyword(0, "UpdateVisited"))
    {
        element.updateVisited = line.GetSwitch(1);
    }
    else if (line.IsKeyword(0, "UpdateSelected"))
    {
        element.updateSelected = line.GetSwitch(1);
    }
    else if (line.IsKeyword(0, "OverlayHighlight"))
    {
        element.overlayHighlight = line.GetSwitch(1);
    }
    else if (line.IsKeyword(0, "Texture"))
    {
        ok = ReadName(line, path, "Texture", element.texture);
    }
    else if (line.IsKeyword(0, "HighlightTexture"))
    {
        ok = ReadName(line, path, "HighlightTexture", element.highlightTexture);
    }
    else if (line.IsKeyword(0, "Orientation"))
    {
        ok = ReadWord(line, path, "Orientation", Orientations, element.orientation);
    }
    else if (line.IsKeyword(0, "MinimumValue"))
    {
        ok = ReadInteger(line, path, "MinimumValue", element.minimumValue);
    }
    else if (line.IsKeyword(0, "MaximumValue"))
    {
        ok = ReadInteger(line, path, "MaximumValue", element.maximumValue);
    }
    else if (line.IsKeyword(0, "Scrollbars") || line.IsKeyword(0, "HorizontalScrollbar") ||
             line.IsKeyword(0, "VerticalScrollbar"))
    {
        // Each line adds its bars to those an earlier line asked for.
        element.horizontalScrollbar |= !line.IsKeyword(0, "VerticalScrollbar");
        // A plain Scrollbars line is neither of the two specific keywords, so it turns on both
        // bars; HorizontalScrollbar leaves this flag alone and sets only the other.
        element.verticalScrollbar |= !line.IsKeyword(0, "HorizontalScrollbar");
        ok = ReadScrollbars(line, path, element);
    }
    else
    {
        // Here ok is still true although nothing was read, so callers must look at the return
        // value before ok.
        return false;
    }
    return true;
}

// Whether a line opens an element depends on the creators registered in the container, so
// "TextEntity2D" qualifies. Without a container no line does, and LoadElement then refuses such
// lines as illegal commands; the container must exist before layouts are loaded.
bool IsEntity2DClass(const ScriptNode& line)
{
    const Entity2DContainer* entities = Entity2DContainer::GetInstance();
    return entities != nullptr && line.IsWord(0) && entities->HasType(line.GetWord(0));
}

} // namespace

Layout::Layout() : Resource(ResourceType::Layout) {}

Layout::~Layout() = default;

// Only the children of the given line are read. They are appended to root, which is not cleared
// first, and elements added before a failure stay there.
bool Layout::Load(const String& path, const ScriptNode& line)
{
    return LoadElement(path, line, root);
}

// Calls itself for each nested element, so the tree mirrors the nesting of the blocks. For
// TextEntity2D "title" holding Size 200 20, a child named "title" is added, and the inner call
// reads the Size line into that child.
bool Layout::LoadElement(const String& path, const ScriptNode& line, LayoutElement& element)
{
    for (const ScriptNode* entry = line.GetFirstChild(); entry != nullptr; entry = entry->GetNextSibling())
    {
        // Tested before the properties, so a word that is both a registered type and a property
        // keyword would be read as an element.
        if (IsEntity2DClass(*entry))
        {
            // The name must not be empty because an empty name is how the root is recognised
            // below; a nameless child would have its property lines refused.
            if (!entry->IsNonEmptyString(1))
            {
                LogLine("Error: LayoutContainer::Load(), unnamed Element in file %s, line %d\r\n", path.GetText(),
                        LineNumber(*entry));
                return false;
            }
            LayoutElement& child = element.AddChild();
            // Has to be set before the recursive call, which decides from the name whether
            // properties are allowed.
            child.name = entry->GetString(1);
            child.type = entry->GetWord(0);
            // The inner call adds only to child, never to element, so no sibling is added while
            // this reference is in use. A failure passes up through every level and ends the load.
            if (!LoadElement(path, *entry, child))
            {
                return false;
            }
            continue;
        }
        // Directly in a Layout block (the root, the one element without a
        // name) only elements and comments may stand.
        bool ok = true;
        // The order of the tests matters: ReadProperty changes the element as it matches, so the
        // root has to be ruled out first.
        if (!element.name.IsEmpty() && entry->IsWord(0) && ReadProperty(*entry, path, element, ok))
        {
            if (!ok)
            {
                return false;
            }
            continue;
        }
        // Reached by comments, unknown keywords and any property placed directly in the Layout
        // block; only the comments are let through.
        if (!entry->IsComment(0))
        {
            LogLine("Error: LayoutContainer::Load(), illegal Layout command in file %s, line %d\r\n", path.GetText(),
                    LineNumber(*entry));
            return false;
        }
    }
    // An empty block also ends here, so an element without properties or children is valid and
    // keeps its defaults.
    return true;
}

} // namespace velmar
