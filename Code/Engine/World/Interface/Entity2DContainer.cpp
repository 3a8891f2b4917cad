// Entity2DContainer: creators by type name and ownership (see
// Entity2DContainer.h).
#include "World/Interface/Entity2DContainer.h"

#include "World/Interface/ButtonEntity2D.h"
#include "World/Interface/DialogBoxEntity2D.h"
#include "World/Interface/ListEntity2D.h"
#include "World/Interface/NumericEntity2D.h"
#include "World/Interface/ProgressBarEntity2D.h"
#include "World/Interface/RectEntity2D.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/TextEntity2D.h"
#include "World/Interface/TextRectEntity2D.h"
#include "World/Interface/WindowEntity2D.h"

namespace velmar
{
namespace
{

template <class T>
Entity2D* CreateEntity2DOf()
{
    return new T();
}

struct CreatorEntry
{
    const char* typeName;
    Entity2D* (*creator)();
};

// In registration order. The text, sprite, dialog-box, rect, list, window,
// progress-bar and button classes register here as they are added.
constexpr CreatorEntry Creators[] = {
    {"Entity2D", &CreateEntity2DOf<Entity2D>},
    {"SpriteEntity2D", &CreateEntity2DOf<SpriteEntity2D>},
    {"TextEntity2D", &CreateEntity2DOf<TextEntity2D>},
    {"IntegerEntity2D", &CreateEntity2DOf<IntegerEntity2D>},
    {"FloatEntity2D", &CreateEntity2DOf<FloatEntity2D>},
    {"DialogBoxEntity2D", &CreateEntity2DOf<DialogBoxEntity2D>},
    {"ProgressBarEntity2D", &CreateEntity2DOf<ProgressBarEntity2D>},
    {"ButtonEntity2D", &CreateEntity2DOf<ButtonEntity2D>},
    {"RectEntity2D", &CreateEntity2DOf<RectEntity2D>},
    {"ListEntity2D", &CreateEntity2DOf<ListEntity2D>},
    {"TextRectEntity2D", &CreateEntity2DOf<TextRectEntity2D>},
    {"WindowEntity2D", &CreateEntity2DOf<WindowEntity2D>},
};

} // namespace

Entity2DContainer::Entity2DContainer()
{
    for (const CreatorEntry& entry : Creators)
    {
        RegisterCreator(entry.typeName, entry.creator);
    }
}

Entity2DContainer::~Entity2DContainer()
{
    // While this object is whole: a dying entity gives its children's
    // references back through ReleaseNode.
    DeleteAll();
}

Entity2D* Entity2DContainer::Create(const String& name, const String& typeName)
{
    Entity2D* entity = MapContainer<Entity2D>::Create(name, typeName);
    if (entity != nullptr)
    {
        entity->SetOwner(this);
    }
    return entity;
}

int32_t Entity2DContainer::ReleaseNode(Node* node)
{
    return MapContainer<Entity2D>::Release(static_cast<Entity2D*>(node));
}

} // namespace velmar
