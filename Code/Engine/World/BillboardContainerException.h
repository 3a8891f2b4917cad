// BillboardContainerException: what BillboardContainer::Get throws, by value,
// for a name it does not hold.
//
// It carries no text: the scene-graph loader and the script functions that
// catch it log their own messages.
#pragma once

namespace velmar
{

enum class BillboardContainerException : int
{
    NoSuchBillboard = 0,
};

} // namespace velmar
