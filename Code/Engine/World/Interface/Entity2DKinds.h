// Entity2DKinds: the kind bits of the 2D classes.
//
// The 2D classes use the kind word of Node (NodeKinds.h) with bits of their
// own. Each constructor ORs in its bit, so a derived object carries the bits
// of its bases: a TextRectEntity2D has 0x0101, a ListEntity2D 0x0280, a
// FloatEntity2D 0x0051, an IntegerEntity2D 0x0031. A plain Entity2D has
// none. Code that needs a particular class tests these bits (the loaders,
// the inventory, HUD and radar bindings, the script functions); the values
// never change.
#pragma once

#include <cstdint>

namespace velmar
{

namespace Entity2DKind
{
constexpr uint32_t Text = 0x0001;
constexpr uint32_t Sprite = 0x0002;
constexpr uint32_t DialogBox = 0x0004;
constexpr uint32_t Window = 0x0008;
constexpr uint32_t Numeric = 0x0010;
constexpr uint32_t Integer = 0x0020;
constexpr uint32_t Float = 0x0040;
constexpr uint32_t Rect = 0x0080;
constexpr uint32_t TextRect = 0x0100;
constexpr uint32_t List = 0x0200;
constexpr uint32_t ProgressBar = 0x0400;
constexpr uint32_t Button = 0x0800;
} // namespace Entity2DKind

} // namespace velmar
