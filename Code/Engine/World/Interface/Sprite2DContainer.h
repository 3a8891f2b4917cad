// Sprite2DContainer: the sprites by name, always with "_DefaultSprite".
//
// One instance, made at start-up after the graphics device (its default
// sprite needs the material and texture containers) and destroyed before
// it. The default sprite covers the whole default texture in its own copy of
// "+2DTextureVertexColourAlpha"; the container holds its reference for its
// whole life. Other sprites come from 2D scene-graph files and scripts,
// belong to the resource group current when they were made and go with it.
// Create with an empty type name makes a plain Sprite2D.
//
//     Sprite2D* sprite = Sprite2DContainer::GetInstance()->Get("Icon"); // null when missing
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "World/Interface/Sprite2D.h"

namespace velmar
{

class Sprite2DContainer : public MapContainer_DefaultCreate<Sprite2D>, public Singleton<Sprite2DContainer>
{
public:
    static constexpr const char* DefaultSpriteName = "_DefaultSprite";

    // Creates the default sprite.
    Sprite2DContainer();
    ~Sprite2DContainer() override;

    // Creates "_DefaultSprite" (outside any resource group) unless it exists.
    void CreateDefaultSprite();
    Sprite2D* GetDefaultSprite() const { return defaultSprite; }

private:
    Sprite2D* defaultSprite = nullptr;
};

} // namespace velmar
