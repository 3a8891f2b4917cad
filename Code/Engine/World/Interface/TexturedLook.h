// TexturedLook: the texture and private material of one look of a button or
// progress bar.
//
// Setting a look gives back the old texture and material, takes the named
// texture (loaded on first use; a missing file gives the default texture)
// and makes a private copy of "+2DTextureVertexColourAlpha", named
// "2DSpriteMaterial" + base + a unique number, with that texture appended as
// its stage. Releasing gives both back; without their containers (engine
// shutdown) the references are simply dropped.
#pragma once

#include "Foundation/String.h"

namespace velmar
{

class Material;
class Texture;

void SetTexturedLook(const String& textureName, Texture*& texture, Material*& material);
void ReleaseTexturedLook(Texture*& texture, Material*& material);

} // namespace velmar
