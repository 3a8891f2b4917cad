// LayoutElement: one node of a layout's template tree: the 2D entity class
// to build and the attributes to build it with.
//
// A layout file names an element by its class (type, a class registered in
// the Entity2DContainer) and its name; the page runtime builds an entity of
// that class from each element and binds elements to controls by name. The
// fields are plain data with the defaults below; which of them a class uses
// is the runtime's business. Definition, texture and scroll-bar definition
// names are only stored here: whether they exist is found out when a window
// is built from the layout. The font is loaded when the file is read.
//
// An element owns its children (in file order) and holds one reference on
// its font, which it gives back to the FontContainer when it dies.
#pragma once

#include "Foundation/Colour.h"
#include "Foundation/String.h"
#include "Foundation/Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class Font;

class LayoutElement
{
public:
    // The values of the orientation field; the alignments hold Entity2D's
    // (left or top 0, centre 1, right or bottom 2).
    static constexpr int32_t Horizontal = 0;
    static constexpr int32_t Vertical = 1;
    // The scroll-bar pieces, in the order a Definitions line names them.
    static constexpr int ScrollbarDefinitionCount = 4;

    LayoutElement();
    // Gives the font back.
    ~LayoutElement();

    LayoutElement(const LayoutElement&) = delete;
    LayoutElement& operator=(const LayoutElement&) = delete;

    // Gives back the old font and keeps the reference passed in (the
    // caller's, which it hands over; null: none).
    void TakeFont(Font* newFont);
    Font* GetFont() const { return font; }

    // A new last child, owned by this element.
    LayoutElement& AddChild();
    const std::vector<std::unique_ptr<LayoutElement>>& GetChildren() const { return children; }

    String name;
    String type;
    String definition;
    // Start button, track, end button, grip.
    String scrollbarDefinitions[ScrollbarDefinitionCount];
    Vector2 translation;
    Colour colour = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    Vector2 size = Vector2(100.0f, 100.0f);
    Vector2 scrollSize = Vector2(100.0f, 100.0f);
    Vector2 offset;
    float transparency = 1.0f;
    float gap = 0.0f;
    int32_t capacity = 0;
    float scrollbarHeight = 16.0f;
    int32_t xAlignment = 0;
    int32_t yAlignment = 0;
    bool optionalParent = false;
    bool optional = false;
    bool shadow = false;
    bool updateVisited = false;
    bool updateSelected = false;
    bool overlayHighlight = false;
    bool horizontalScrollbar = false;
    bool verticalScrollbar = false;
    String texture;
    String highlightTexture;
    int32_t orientation = Horizontal;
    int32_t minimumValue = 0;
    int32_t maximumValue = 0;

private:
    std::vector<std::unique_ptr<LayoutElement>> children;
    Font* font = nullptr;
};

} // namespace velmar
