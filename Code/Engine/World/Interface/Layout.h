// Layout: a named template of a 2D interface, read from a layout file: a
// tree of LayoutElements that interaction pages build their windows from
// (resource kind 13).
//
// The root element has an empty name and type; its children are the
// layout's top-level elements. Building a window reads the tree and never
// changes it. Layouts live in the LayoutContainer, in the resource group
// that was current when their file was read.
//
// A layout file ("Layouts/" + name + ".txt", keywords in any letter case):
//     Layout "name"
//     {
//         <2D class> "element"
//         {
//             Translation x y, Size w h, ScrollSize w h, Offset x y,
//             Colour r g b a, Transparency t, Gap g, Capacity n, Shadow [n],
//             Font "font", Definition "frame", XAlignment left|centre|right,
//             YAlignment top|centre|bottom, UpdateVisited [n],
//             UpdateSelected [n], OverlayHighlight [n], Texture "t",
//             HighlightTexture "t", Orientation horizontal|vertical,
//             MinimumValue n, MaximumValue n, OptionalParent, Optional,
//             Scrollbars | HorizontalScrollbar | VerticalScrollbar
//             {
//                 Height h
//                 Definitions "start" "track" "end" "grip"
//             }
//             <2D class> "child" { ... }
//         }
//     }
// Directly in a Layout block only elements and comments may stand. The
// first bad line ends the load with one logged error naming the file and
// its line.
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "World/Interface/LayoutElement.h"

namespace velmar
{

class ScriptNode;

class Layout : public Resource
{
public:
    Layout();
    ~Layout() override;

    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // Reads the block of a Layout line into the root element; false after
    // a logged error. path names the file in messages.
    bool Load(const String& path, const ScriptNode& line);
    // Reads the block of line into element, with child elements built
    // recursively; false after a logged error.
    static bool LoadElement(const String& path, const ScriptNode& line, LayoutElement& element);

    const LayoutElement& GetRoot() const { return root; }

private:
    LayoutElement root;
};

} // namespace velmar
