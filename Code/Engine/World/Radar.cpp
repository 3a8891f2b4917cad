// Radar: the window, the pips and their placement (see Radar.h).
#include "World/Radar.h"

#include "Foundation/LogFile.h"
#include "Foundation/Vector2.h"
#include "World/Interface/Entity2DKinds.h"
#include "World/Interface/SpriteEntity2D.h"
#include "World/Interface/WindowEntity2D.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/NodeKinds.h"
#include "World/Player.h"
#include "World/PlayerInterface.h"
#include "World/RenderableEntity.h"

#include <cmath>

namespace velmar
{
namespace
{

constexpr const char* CreateOperation = "Radar::Create()";

// (x, y) turned by angle radians: (x cos a - y sin a, x sin a + y cos a).
Vector2 Rotate(const Vector2& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

} // namespace

Radar::~Radar()
{
    ReleaseTrackedEntities();
    // The pips and the window went with the 2D container when it is gone.
    if (Entity2DContainer::GetInstance() != nullptr)
    {
        for (SpriteEntity2D* pip : pips)
        {
            if (pip != nullptr)
            {
                pip->Release();
            }
        }
    }
    pips.clear();
    ReleaseInterfaceWindow(window);
}

bool Radar::SetPlayer(Player* owner)
{
    player = owner;
    return true;
}

bool Radar::Create(const String& sceneName)
{
    if (player == nullptr)
    {
        return false;
    }
    if (!player->HasDefinition())
    {
        return true;
    }
    if (created)
    {
        LogLine("Warning: Radar::Create(), the radar already has its window _Radar; %s is not loaded\r\n",
                sceneName.GetText());
        return false;
    }
    // What a failed attempt left is given back, so that the name is free.
    ReleaseInterfaceWindow(window);
    window = CreateInterfaceWindow(CreateOperation, "_Radar");
    if (window == nullptr)
    {
        return false;
    }
    Entity2D* found = nullptr;
    if (LoadInterfaceScene(CreateOperation, window, sceneName, String(), true))
    {
        found = FindInterfacePart(CreateOperation, "_RadarBackground", Entity2DKind::Sprite, "SpriteEntity2D");
    }
    if (found == nullptr)
    {
        ReleaseInterfaceWindow(window);
        return false;
    }
    background = static_cast<SpriteEntity2D*>(found);
    window->SetSize(background->GetWidth(), background->GetHeight());
    OpenInterfaceWindow(window, true);
    created = true;
    return true;
}

void Radar::AddPip(SpriteEntity2D* pip, Entity* entity, int32_t type)
{
    if (!created)
    {
        return;
    }
    if (pip != nullptr)
    {
        pip->AddRef();
        window->AddChild(pip);
        pip->SetRender(false);
    }
    if (entity != nullptr)
    {
        entity->AddRef();
    }
    pips.push_back(pip);
    trackedEntities.push_back(entity);
    pipTypes.push_back(type);
    typeVisibility.try_emplace(type, true);
}

void Radar::ShowPipType(int32_t type, bool show)
{
    auto found = typeVisibility.find(type);
    if (found != typeVisibility.end())
    {
        found->second = show;
    }
}

bool Radar::IsPipTypeShown(int32_t type) const
{
    auto found = typeVisibility.find(type);
    return found != typeVisibility.end() && found->second;
}

void Radar::SetWorldStep(float step)
{
    worldStep = step;
    scale = 1.0f / step;
    worldRange = step * maxDistance;
}

void Radar::SetMaxDistance(float distance)
{
    maxDistance = distance;
    worldRange = distance * worldStep;
}

void Radar::ReleaseTrackedEntities()
{
    // At shutdown the 2D entities may be gone before the 3D ones.
    const bool pipsAlive = Entity2DContainer::GetInstance() != nullptr;
    for (size_t i = 0; i < trackedEntities.size(); ++i)
    {
        Entity* entity = trackedEntities[i];
        trackedEntities[i] = nullptr;
        if (entity != nullptr)
        {
            entity->Release();
        }
        if (pipsAlive && pips[i] != nullptr)
        {
            pips[i]->SetRender(false);
        }
    }
}

void Radar::Update(float dt)
{
    if (!created || player == nullptr)
    {
        return;
    }
    updateTimer += dt;
    if (updateFrequency < 1.0f / updateTimer)
    {
        return;
    }
    updateTimer = 0.0f;
    for (size_t i = 0; i < pips.size(); ++i)
    {
        SpriteEntity2D* pip = pips[i];
        Entity* entity = trackedEntities[i];
        if (pip == nullptr || entity == nullptr)
        {
            continue;
        }
        if (entity->GetReferenceCount() == HeldCount(entity))
        {
            // Nobody but the radar holds it any more: it has gone.
            trackedEntities[i] = nullptr;
            entity->Release();
            pip->SetRender(false);
            continue;
        }
        UpdatePip(pip, entity, pipTypes[i]);
    }
}

int32_t Radar::HeldCount(const Entity* entity) const
{
    int32_t count = 0;
    for (const Entity* tracked : trackedEntities)
    {
        count += tracked == entity ? 1 : 0;
    }
    return count;
}

void Radar::UpdatePip(SpriteEntity2D* pip, Entity* entity, int32_t type)
{
    const bool visible = entity->IsKind(EntityKind::Renderable) &&
                         static_cast<RenderableEntity*>(entity)->HasRenderFlag(RenderableEntity::RenderFlagRender);
    const Vector3& at = entity->GetTranslation();
    const Vector3& centre = player->GetTranslation();
    if (!visible || !IsPipTypeShown(type) || !(at.DistanceSquared(centre) < worldRange * worldRange))
    {
        pip->SetRender(false);
        return;
    }
    pip->SetRender(true);
    // Ahead of the player (its heading h points along (sin h, cos h) in x
    // and z) comes out straight up, toward radar y below 0.
    const float heading = player->GetHeadingAngle();
    const Vector2 offset = Rotate(Vector2(at.x - centre.x, -(at.z - centre.z)), -heading);
    pip->SetTranslationXY(background->GetWidth() * 0.5f + offset.x * scale,
                          background->GetHeight() * 0.5f + offset.y * scale);
    pip->SetRotation(entity->GetEulerRotation().y - heading);
}

} // namespace velmar
