// EntityModelFunctions: the entity family's model, render-flag, camera,
// billboard-entity and spline natives (see EntityFunctions.h).
//
// Each row needs an entity of a class (tested by its kind bits); another
// class halts with "Resource is not of the correct type". A second handle
// that must name something (the model, the followed or looked-out-of
// entity, the billboard) halts in the same way when it does not.
//
// A lens that no projection can be built from (a field of view of 0 or a
// full turn, near equal to far) is stored as given, so a script reads back
// what it set; the camera keeps the last projection it could build and
// builds its frustum from that one (Camera::UpdateProjection).
//
// A spline whose tube the device refuses halts with the tube's own text;
// the spline stays unfinished, so a later finish can still build it.
#include "ScriptLibrary/EntityFunctionSupport.h"
#include "ScriptLibrary/NativeArguments.h"

#include "Foundation/Variable.h"
#include "Graphics/Model.h"
#include "Script/ZelScriptProcessor.h"
#include "ScriptLibrary/FloatArrayArguments.h"
#include "World/Billboard.h"
#include "World/BillboardEntity.h"
#include "World/Camera.h"
#include "World/FirstPersonCamera.h"
#include "World/FollowCamera.h"
#include "World/LookAtCameraOverride.h"
#include "World/NodeKinds.h"
#include "World/RenderableEntity.h"
#include "World/SplineEntity.h"
#include "World/ThickSplineRenderException.h"

#include <cstdint>

namespace velmar
{
namespace ScriptFunctions
{
namespace
{

using namespace NativeArguments;

constexpr VariableType Int = VariableType::Int;
constexpr VariableType Float = VariableType::Float;

RenderableEntity* GetRenderable(ZelScriptProcessor& processor)
{
    // Like the other getters here, this reads the entity from parameter 0. Null means that the row
    // should stop without a message of its own.
    return GetEntityOfKind<RenderableEntity>(processor, 0, EntityKind::Renderable);
}

Camera* GetCamera(ZelScriptProcessor& processor)
{
    // Derived cameras pass this test too, so the lens rows work on follow, first-person and
    // override cameras as well as plain ones.
    return GetEntityOfKind<Camera>(processor, 0, EntityKind::Camera);
}

FollowCamera* GetFollowCamera(ZelScriptProcessor& processor)
{
    return GetEntityOfKind<FollowCamera>(processor, 0, EntityKind::FollowCamera);
}

LookAtCameraOverride* GetLookAtCamera(ZelScriptProcessor& processor)
{
    return GetEntityOfKind<LookAtCameraOverride>(processor, 0, EntityKind::LookAtCameraOverride);
}

BillboardEntity* GetBillboardEntity(ZelScriptProcessor& processor)
{
    return GetEntityOfKind<BillboardEntity>(processor, 0, EntityKind::Billboard);
}

// The entity a camera follows, looks out of or overrides; null for a plain
// camera or a free camera, which hold none.
Entity* TargetOf(const Camera& camera)
{
    // Each kind test guards the cast below it. The three classes each have their own accessor, so
    // a new camera class that holds an entity needs a branch here, or its target reads as 0.
    if (camera.IsKind(EntityKind::FollowCamera))
    {
        return static_cast<const FollowCamera&>(camera).GetEntity();
    }
    if (camera.IsKind(EntityKind::FirstPersonCamera))
    {
        return static_cast<const FirstPersonCamera&>(camera).GetEntity();
    }
    if (camera.IsKind(EntityKind::LookAtCameraOverride))
    {
        // For an override camera the target is the camera it overrides, not the entity it looks
        // at, which SetEntityToLookAt sets separately.
        return static_cast<const LookAtCameraOverride&>(camera).GetCameraToOverride();
    }
    return nullptr;
}

void ReturnTarget(ZelScriptProcessor& processor)
{
    if (Camera* camera = GetCamera(processor))
    {
        // Any camera is accepted, not just the class in the calling row's name.
        // GetFollowCameraEntity on a first-person camera returns that camera's entity, and on a
        // plain camera it returns 0.
        ReturnInt(processor, HandleOf(TargetOf(*camera)));
    }
}

// ---- model and render flags ----------------------------------------------------------

void SetEntityModel(ZelScriptProcessor& processor)
{
    RenderableEntity* entity = GetRenderable(processor);
    // The model is looked up only for a good entity, so one call halts at most once. A model that
    // is not null then also proves that the entity is not null.
    Model* model = entity != nullptr ? GetObjectParameter<Model>(processor, 1, ResourceType::Model) : nullptr;
    if (model != nullptr)
    {
        entity->SetModel(model);
    }
}

void GetEntityModel(ZelScriptProcessor& processor)
{
    if (RenderableEntity* entity = GetRenderable(processor))
    {
        // An entity without a model returns 0 here, but that 0 cannot be passed back to
        // SetEntityModel, which requires a live model.
        ReturnInt(processor, HandleOf(entity->GetModel()));
    }
}

// A billboard entity is no renderable entity but keeps a Render flag of its
// own, in the same bit.
void SetEntityRender(ZelScriptProcessor& processor)
{
    // The two kinds are joined in one mask, so an entity of either class passes and any other
    // halts.
    Entity* entity = GetEntityParameterOfKind(processor, 0, EntityKind::Renderable | EntityKind::Billboard);
    if (entity == nullptr)
    {
        return;
    }
    const bool render = FlagAt(processor, 1);
    // The bit is shared but the classes are not, so the kind decides which cast is valid.
    if (entity->IsKind(EntityKind::Renderable))
    {
        static_cast<RenderableEntity*>(entity)->SetRenderFlag(RenderableEntity::RenderFlagRender, render);
    }
    else
    {
        // Only a billboard entity can arrive here: the mask let two kinds through and the branch
        // above took the other.
        static_cast<BillboardEntity*>(entity)->SetRenderFlag(BillboardEntity::RenderFlagRender, render);
    }
}

void GetEntityRender(ZelScriptProcessor& processor)
{
    Entity* entity = GetEntityParameterOfKind(processor, 0, EntityKind::Renderable | EntityKind::Billboard);
    if (entity == nullptr)
    {
        return;
    }
    // The billboard side masks the raw flags by hand. If the mask were 2, flags of 6 would give 2
    // and read as set, while flags of 4 would give 0 and read as clear. This must stay in step
    // with the branches of SetEntityRender.
    const bool render =
        entity->IsKind(EntityKind::Renderable)
            ? static_cast<RenderableEntity*>(entity)->HasRenderFlag(RenderableEntity::RenderFlagRender)
            : (static_cast<BillboardEntity*>(entity)->GetRenderFlags() & BillboardEntity::RenderFlagRender) != 0;
    ReturnInt(processor, render ? 1 : 0);
}

void SetEntityRenderIndividual(ZelScriptProcessor& processor)
{
    if (RenderableEntity* entity = GetRenderable(processor))
    {
        // This flag is reached for renderable entities only. A billboard entity, which
        // SetEntityRender accepts, halts here.
        entity->SetRenderFlag(RenderableEntity::RenderFlagRenderIndividual, FlagAt(processor, 1));
    }
}

void GetEntityRenderIndividual(ZelScriptProcessor& processor)
{
    if (RenderableEntity* entity = GetRenderable(processor))
    {
        ReturnInt(processor, entity->HasRenderFlag(RenderableEntity::RenderFlagRenderIndividual) ? 1 : 0);
    }
}

// ---- cameras ------------------------------------------------------------------------------

// Not wrapped: 400 degrees stays 400.
void SetCameraFOV(ZelScriptProcessor& processor)
{
    if (Camera* camera = GetCamera(processor))
    {
        // 90 degrees is stored as about 1.571 radians and 400 as about 6.981. Using WrappedRadians
        // here, as the billboard rotation does, would lose the difference between 400 and 40.
        camera->SetFieldOfView(DegreesToRadians(FloatAt(processor, 1)));
    }
}

void GetCameraFOV(ZelScriptProcessor& processor)
{
    if (Camera* camera = GetCamera(processor))
    {
        // The angle has been to radians and back in floating point, so a script may read a value
        // slightly off the one it set and should not compare the two for exact equality.
        ReturnFloat(processor, RadiansToDegrees(camera->GetFieldOfView()));
    }
}

void SetCameraNearFar(ZelScriptProcessor& processor)
{
    if (Camera* camera = GetCamera(processor))
    {
        // Both distances go in with one call, so the camera is not asked to work with a new near
        // and an old far in between.
        camera->SetNearFar(FloatAt(processor, 1), FloatAt(processor, 2));
    }
}

void GetCameraNearFar(ZelScriptProcessor& processor)
{
    Camera* camera = GetCamera(processor);
    // These will point at the script's own array elements, so writing through them is how this row
    // answers; its table entry has no return value.
    Variable* elements[2] = {};
    // The array is resolved only for a good camera, and when that fails nothing is written, so the
    // script's two values stay as they were.
    if (camera != nullptr && GetFloatElements(processor, 1, 2, elements))
    {
        // The order is fixed: element 0 receives near and element 1 far. With 0.5 and 100, the
        // script's array becomes 0.5, 100.
        const float values[2] = {camera->GetNear(), camera->GetFar()};
        WriteFloats(elements, values, 2);
    }
}

void SetFollowCameraEntity(ZelScriptProcessor& processor)
{
    FollowCamera* camera = GetFollowCamera(processor);
    // The followed entity must exist, so a script cannot detach the camera by passing 0. The
    // lookup waits for a good camera, which keeps a call to one halt.
    Entity* entity = camera != nullptr ? GetEntityParameter(processor, 1) : nullptr;
    if (entity != nullptr)
    {
        camera->SetEntity(entity);
    }
}

void GetFollowCameraEntity(ZelScriptProcessor& processor)
{
    // The class is not checked here, so this returns the target of any camera that holds one.
    ReturnTarget(processor);
}

void SetFollowCameraDistance(ZelScriptProcessor& processor)
{
    if (FollowCamera* camera = GetFollowCamera(processor))
    {
        // The distance is passed on as given. This row sets no lower limit, so 0 and negative
        // values reach the camera too.
        camera->SetDistance(FloatAt(processor, 1));
    }
}

void GetFollowCameraDistance(ZelScriptProcessor& processor)
{
    if (FollowCamera* camera = GetFollowCamera(processor))
    {
        ReturnFloat(processor, camera->GetDistance());
    }
}

void SetFollowCameraVerticalOffset(ZelScriptProcessor& processor)
{
    if (FollowCamera* camera = GetFollowCamera(processor))
    {
        camera->SetVerticalOffset(FloatAt(processor, 1));
    }
}

void GetFollowCameraVerticalOffset(ZelScriptProcessor& processor)
{
    if (FollowCamera* camera = GetFollowCamera(processor))
    {
        ReturnFloat(processor, camera->GetVerticalOffset());
    }
}

void SetFollowCameraLookAtVerticalOffset(ZelScriptProcessor& processor)
{
    if (FollowCamera* camera = GetFollowCamera(processor))
    {
        camera->SetLookAtVerticalOffset(FloatAt(processor, 1));
    }
}

void GetFollowCameraLookAtVerticalOffset(ZelScriptProcessor& processor)
{
    if (FollowCamera* camera = GetFollowCamera(processor))
    {
        ReturnFloat(processor, camera->GetLookAtVerticalOffset());
    }
}

void SetFirstPersonCameraEntity(ZelScriptProcessor& processor)
{
    // Only a first-person camera passes, though the matching getter accepts any camera.
    auto* camera = GetEntityOfKind<FirstPersonCamera>(processor, 0, EntityKind::FirstPersonCamera);
    Entity* entity = camera != nullptr ? GetEntityParameter(processor, 1) : nullptr;
    if (entity != nullptr)
    {
        camera->SetEntity(entity);
    }
}

void GetFirstPersonCameraEntity(ZelScriptProcessor& processor)
{
    ReturnTarget(processor);
}

void SetCameraToOverride(ZelScriptProcessor& processor)
{
    // These are the same three kinds that TargetOf reads, so what this row sets can be read back
    // by the target getters. The two lists should be changed together.
    constexpr uint32_t HoldersOfATarget =
        EntityKind::FollowCamera | EntityKind::LookAtCameraOverride | EntityKind::FirstPersonCamera;
    // The cast goes to the common base, which is valid for each of the three kinds. A plain camera
    // has none of the bits and halts.
    auto* camera = GetEntityOfKind<Camera>(processor, 0, HoldersOfATarget);
    Entity* entity = camera != nullptr ? GetEntityParameter(processor, 1) : nullptr;
    if (entity != nullptr)
    {
        // Setting through the base lets one row serve all three classes. For follow and
        // first-person cameras it sets what they follow or look out of, despite the row's name.
        camera->SetTarget(entity);
    }
}

// The entity may name nothing: the camera then turns back to the view of
// the camera it overrides.
void SetEntityToLookAt(ZelScriptProcessor& processor)
{
    if (LookAtCameraOverride* camera = GetLookAtCamera(processor))
    {
        // The quiet lookup lets handle 0, or one whose entity is gone, through as null. The
        // halting lookup would stop the script there.
        camera->SetLookAtEntity(FindEntityParameter(processor, 1));
    }
}

void ClearEntityToLookAt(ZelScriptProcessor& processor)
{
    if (LookAtCameraOverride* camera = GetLookAtCamera(processor))
    {
        camera->ClearLookAtEntity();
    }
}

// ---- billboard entities ----------------------------------------------------------------------

void SetBillboardEntityBillboard(ZelScriptProcessor& processor)
{
    BillboardEntity* entity = GetBillboardEntity(processor);
    Billboard* billboard =
        entity != nullptr ? GetObjectParameter<Billboard>(processor, 1, ResourceType::Billboard) : nullptr;
    // Null covers both a wrong entity and a missing billboard, and the script has been halted for
    // either, so the row simply ends.
    if (billboard != nullptr)
    {
        entity->SetBillboard(billboard);
    }
}

// Rotation and scale take any entity: a billboard reads only its z angle
// and its x scale.
void SetBillboardEntityRotation(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // The whole rotation is replaced: on an entity that is no billboard, any x and y angles
        // are lost. The angle is wrapped, so 400 degrees and 40 degrees give the same turn.
        entity->SetEulerRotation(Vector3(0.0f, 0.0f, WrappedRadians(FloatAt(processor, 1))));
    }
}

void SetBillboardEntityScale(ZelScriptProcessor& processor)
{
    if (Entity* entity = GetEntityParameter(processor, 0))
    {
        // The y and z scales are put back to 1 and not kept, so using this on another class of
        // entity undoes a scale set on those axes.
        entity->SetScale(Vector3(FloatAt(processor, 1), 1.0f, 1.0f));
    }
}

void SetBillboardEntityColour(ZelScriptProcessor& processor)
{
    if (BillboardEntity* entity = GetBillboardEntity(processor))
    {
        // The four components are script parameters 1 to 4, passed on in that order and without
        // clamping.
        entity->SetColour(FloatAt(processor, 1), FloatAt(processor, 2), FloatAt(processor, 3), FloatAt(processor, 4));
    }
}

void SetBillboardEntityDrawDistance(ZelScriptProcessor& processor)
{
    if (BillboardEntity* entity = GetBillboardEntity(processor))
    {
        const float distance = FloatAt(processor, 1);
        // The entity is given the square of the distance, so 50 arrives as 2500. Code that calls
        // SetDrawDistance directly must square the value itself. The sign is lost in squaring, so
        // -50 has the same effect as 50.
        entity->SetDrawDistance(distance * distance);
    }
}

// ---- splines ---------------------------------------------------------------------------------

SplineEntity* GetSpline(ZelScriptProcessor& processor)
{
    return GetEntityOfKind<SplineEntity>(processor, 0, EntityKind::Spline);
}

void AddSplinePoint(ZelScriptProcessor& processor, int32_t type)
{
    if (SplineEntity* spline = GetSpline(processor))
    {
        // The type has to be set first, because AddPoint is given a position and nothing else. It
        // is set again for each point, so curve and line points can be mixed freely in one spline.
        spline->SetPointType(type);
        spline->AddPoint(Vector3(FloatAt(processor, 1), FloatAt(processor, 2), FloatAt(processor, 3)));
    }
}

void AddSplinePointAsCurve(ZelScriptProcessor& processor)
{
    AddSplinePoint(processor, SplineEntity::PointCurve);
}

void AddSplinePointAsLine(ZelScriptProcessor& processor)
{
    AddSplinePoint(processor, SplineEntity::PointLine);
}

// Both ways of finishing share this function so that a tube failure is turned into a halt in one
// place. With loop true the spline is closed through Loop, otherwise it is ended through
// Terminate.
void FinishSpline(ZelScriptProcessor& processor, bool loop)
{
    SplineEntity* spline = GetSpline(processor);
    if (spline == nullptr)
    {
        return;
    }
    // Only the tube's own exception is turned into a halt here; an exception of another type
    // passes on to the caller.
    try
    {
        if (loop)
        {
            spline->Loop();
        }
        else
        {
            spline->Terminate();
        }
    }
    catch (ThickSplineRenderException::type code)
    {
        // The message is an argument and not the format, so a percent sign in it cannot be
        // misread.
        processor.Halt("%s", ThickSplineRenderException::GetMessage(code));
    }
}

void LoopSpline(ZelScriptProcessor& processor)
{
    FinishSpline(processor, true);
}

void TerminateSpline(ZelScriptProcessor& processor)
{
    FinishSpline(processor, false);
}

constexpr VariableType None = VariableType::Undefined;

// clang-format off
constexpr ZelScriptNativeDeclaration EntityModelTable[] = {
    {"SetEntityModel",                      &SetEntityModel,                      None,   "i i"},
    {"GetEntityModel",                      &GetEntityModel,                      Int,    "i"},
    {"SetEntityRender",                     &SetEntityRender,                     None,   "i i"},
    {"GetEntityRender",                     &GetEntityRender,                     Int,    "i"},
    {"SetEntityRenderIndividual",           &SetEntityRenderIndividual,           None,   "i i"},
    {"GetEntityRenderIndividual",           &GetEntityRenderIndividual,           Int,    "i"},
    {"SetCameraFOV",                        &SetCameraFOV,                        None,   "i f"},
    {"GetCameraFOV",                        &GetCameraFOV,                        Float,  "i"},
    {"SetCameraNearFar",                    &SetCameraNearFar,                    None,   "i f f"},
    {"GetCameraNearFar",                    &GetCameraNearFar,                    None,   "i f[2]"},
    {"SetFollowCameraEntity",               &SetFollowCameraEntity,               None,   "i i"},
    {"GetFollowCameraEntity",               &GetFollowCameraEntity,               Int,    "i"},
    {"SetFollowCameraDistance",             &SetFollowCameraDistance,             None,   "i f"},
    {"GetFollowCameraDistance",             &GetFollowCameraDistance,             Float,  "i"},
    {"SetFollowCameraVerticalOffset",       &SetFollowCameraVerticalOffset,       None,   "i f"},
    {"GetFollowCameraVerticalOffset",       &GetFollowCameraVerticalOffset,       Float,  "i"},
    {"SetFollowCameraLookAtVerticalOffset", &SetFollowCameraLookAtVerticalOffset, None,   "i f"},
    {"GetFollowCameraLookAtVerticalOffset", &GetFollowCameraLookAtVerticalOffset, Float,  "i"},
    {"SetFirstPersonCameraEntity",          &SetFirstPersonCameraEntity,          None,   "i i"},
    {"GetFirstPersonCameraEntity",          &GetFirstPersonCameraEntity,          Int,    "i"},
    {"SetBillboardEntityBillboard",         &SetBillboardEntityBillboard,         None,   "i i"},
    {"SetBillboardEntityRotation",          &SetBillboardEntityRotation,          None,   "i f"},
    {"SetBillboardEntityScale",             &SetBillboardEntityScale,             None,   "i f"},
    {"SetBillboardEntityColour",            &SetBillboardEntityColour,            None,   "i 4*f"},
    {"SetBillboardEntityDrawDistance",      &SetBillboardEntityDrawDistance,      None,   "i f"},
    {"AddSplinePointAsCurve",               &AddSplinePointAsCurve,               None,   "i 3*f"},
    {"AddSplinePointAsLine",                &AddSplinePointAsLine,                None,   "i 3*f"},
    {"LoopSpline",                          &LoopSpline,                          None,   "i"},
    {"TerminateSpline",                     &TerminateSpline,                     None,   "i"},
    {"SetCameraToOverride",                 &SetCameraToOverride,                 None,   "i i"},
    {"SetEntityToLookAt",                   &SetEntityToLookAt,                   None,   "i i"},
    {"ClearEntityToLookAt",                 &ClearEntityToLookAt,                 None,   "i"},
};
// clang-format on

} // namespace

std::span<const ZelScriptNativeDeclaration> GetEntityModelRows()
{
    // The span refers to the table itself, which has static storage, so it stays valid after the
    // return. GetEntityFunctions merges these rows with the rest of the family; a native added
    // above without a row in the table cannot be called from scripts.
    return EntityModelTable;
}

} // namespace ScriptFunctions
} // namespace velmar
