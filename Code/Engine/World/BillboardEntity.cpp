// BillboardEntity: the billboard's reference and its quad. See
// BillboardEntity.h.
#include "World/BillboardEntity.h"

#include "Foundation/Vector3.h"
#include "Graphics/Render3DManager.h"
#include "Graphics/RenderTargetManager.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/Camera.h"
#include "World/NodeKinds.h"

namespace velmar
{

namespace
{

void GiveBack(Billboard* billboard)
{
    BillboardContainer* billboards = BillboardContainer::GetInstance();
    if (billboard != nullptr && billboards != nullptr)
    {
        billboards->Release(billboard);
    }
}

} // namespace

BillboardEntity::BillboardEntity()
{
    AddKindBits(EntityKind::Billboard);
    SetFlag(FlagSpatial, false);
}

BillboardEntity::~BillboardEntity()
{
    GiveBack(billboard);
    billboard = nullptr;
}

void BillboardEntity::SetBillboard(Billboard* newBillboard)
{
    // The new reference first: the old and the new may be one billboard.
    if (newBillboard != nullptr)
    {
        newBillboard->SetReferenceCount(newBillboard->GetReferenceCount() + 1);
    }
    GiveBack(billboard);
    billboard = newBillboard;
}

void BillboardEntity::SetRenderFlag(uint8_t bit, bool on)
{
    renderFlags = static_cast<uint8_t>(on ? (renderFlags | bit) : (renderFlags & ~bit));
}

void BillboardEntity::RenderDirect()
{
    Render();
}

void BillboardEntity::Render()
{
    constexpr uint8_t both = RenderFlagRender | RenderFlagIndividual;
    if ((renderFlags & both) != both || billboard == nullptr)
    {
        return;
    }
    RenderTargetManager* frame = RenderTargetManager::GetInstance();
    RenderCamera* view = frame != nullptr ? frame->GetCamera() : nullptr;
    Render3DManager* batcher = Render3DManager::GetInstance();
    if (view == nullptr)
    {
        return;
    }
    // The frame's cameras are the world's camera entities; the distance is
    // to where the camera is, under whatever parent it has.
    const Vector3 eye = static_cast<Camera*>(view)->GetWorldPosition();
    const Vector3 position = GetWorldPosition();
    if (batcher != nullptr && position.DistanceSquared(eye) < drawDistance)
    {
        batcher->AddQuad(*billboard, position, GetEulerRotation().z, GetScale().x, colour.r, colour.g, colour.b,
                         colour.a);
    }
    if (ShowsNames())
    {
        RenderName();
    }
}

} // namespace velmar
