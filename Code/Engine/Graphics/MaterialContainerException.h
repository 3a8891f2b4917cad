// MaterialContainerException: what the material container throws, by value,
// when a name it is asked for is not there.
//
// Thrown and caught inside the container (Acquire and FindTextureCopy throw
// it; GetMaterial and GetTextureMaterial catch it and go on); it carries no
// text, so whoever catches it logs its own message.
#pragma once

namespace velmar
{

enum class MaterialContainerException : int
{
    NoSuchMaterial = 0,
};

} // namespace velmar
