// Camera: lens, projection, screen mapping and placement (see Camera.h).
#include "World/Camera.h"

#include "Foundation/Vector4.h"
#include "World/IViewport.h"
#include "World/NodeKinds.h"

#include <cmath>

namespace velmar
{
namespace
{

// Row 2 of the world matrix, the local z axis in world space. It is not normalised: WorldToScreen
// uses only the sign of the depth it gives, and ScreenToRay normalises it.
Vector3 ForwardAxis(const Matrix4& world)
{
    return Vector3(world.m[8], world.m[9], world.m[10]);
}

} // namespace

Camera::Camera()
{
    AddKindBits(EntityKind::Camera);
    SetFlag(FlagSpatial, false);
    isStatic = true;
}

Camera::~Camera() = default;

void Camera::Update(float /*dt*/) {}

// The projection stays valid here because it depends on the lens and the viewport, not on the
// pose.
void Camera::InvalidateTransform()
{
    Entity::InvalidateTransform();
    frustumValid = false;
}

void Camera::InvalidateLens()
{
    projectionValid = false;
    frustumValid = false;
}

void Camera::SetNearFar(float nearValue, float farValue)
{
    nearDistance = nearValue;
    farDistance = farValue;
    InvalidateLens();
}

void Camera::SetFieldOfView(float radians)
{
    fieldOfView = radians;
    InvalidateLens();
}

bool Camera::UpdateProjection()
{
    if (viewport == nullptr)
    {
        return false;
    }
    const float aspect = viewport->GetAspectRatio();
    // A window with no client area (minimised) has no aspect ratio; the last
    // projection stays, as for a degenerate lens.
    if (std::isfinite(aspect) && aspect > 0.0f)
    {
        projection.PerspectiveFov(fieldOfView, aspect, nearDistance, farDistance);
    }
    // Set even when the aspect ratio was rejected, so the getters do not retry on each call. A
    // changed ratio is picked up only when this runs again, directly or after a lens setter.
    projectionValid = true;
    frustumValid = false;
    return true;
}

const Matrix4& Camera::GetCameraProjectionMatrix()
{
    if (!projectionValid)
    {
        UpdateProjection();
    }
    return projection;
}

const Frustum& Camera::GetFrustum()
{
    if (!projectionValid)
    {
        UpdateProjection();
    }
    // Tested after the projection, because a successful UpdateProjection clears frustumValid and
    // so forces the rebuild in this same call. Without a viewport the frustum is built from
    // whatever projection is held.
    if (!frustumValid)
    {
        viewProjection = GetInverseWorldMatrix() * projection;
        frustum.FromMatrix(viewProjection);
        frustumValid = true;
    }
    return frustum;
}

Vector2 Camera::WorldToScreen(const Vector3& point)
{
    const Vector2 offScreen(OffScreen, OffScreen);
    if (viewport == nullptr || (!projectionValid && !UpdateProjection()))
    {
        return offScreen;
    }
    const Matrix4& world = GetWorldMatrix();
    const float depth = Vector3::Dot(point - world.GetTranslation(), ForwardAxis(world));
    // On or behind the eye plane there is no screen position; a point at
    // depth 0 would divide by zero.
    if (!(depth > 0.0f))
    {
        return offScreen;
    }
    const Matrix4 toClip = GetInverseWorldMatrix() * projection;
    Vector4 p;
    p.FromVector3(point, true);
    const Vector4 v = Vector4::Transform(p, toClip);
    if (!(v.w > 0.0f))
    {
        return offScreen;
    }
    const float x = v.x / v.w;
    const float y = v.y / v.w;
    // Clip y points up while pixel rows run down, hence the minus sign. On an 800 x 600 buffer, x
    // = 0.5 and y = 0.5 give pixel (600, 150).
    return Vector2(viewport->GetBackBufferWidth() * (0.5f + 0.5f * x),
                   viewport->GetBackBufferHeight() * (0.5f - 0.5f * y));
}

Vector3 Camera::ScreenToRay(const Vector2& pixel)
{
    const Matrix4& world = GetWorldMatrix();
    if (viewport == nullptr || (!projectionValid && !UpdateProjection()) ||
        viewport->GetBackBufferWidth() <= 0.0f || viewport->GetBackBufferHeight() <= 0.0f)
    {
        return ForwardAxis(world).GetNormalised();
    }
    // The reverse of the mapping in WorldToScreen: pixel (600, 150) of 800 x 600 gives nx = 0.5
    // and ny = 0.5.
    const float nx = 2.0f * pixel.x / viewport->GetBackBufferWidth() - 1.0f;
    const float ny = 1.0f - 2.0f * pixel.y / viewport->GetBackBufferHeight();
    Matrix4 inverseProjection = projection;
    inverseProjection.Invert();
    const Matrix4 unproject = inverseProjection * world;
    // The pixel on the near plane (depth 0), back in world space.
    Vector4 p = Vector4::Transform(Vector4(nx, ny, 0.0f, 1.0f), unproject);
    if (std::fabs(p.w) > 1e-12f)
    {
        p.x /= p.w;
        p.y /= p.w;
        p.z /= p.w;
    }
    return (Vector3(p.x, p.y, p.z) - world.GetTranslation()).GetNormalised();
}

void Camera::SetViewMatrix(const Matrix4& view)
{
    Matrix4 world;
    view.InvertAffine(world);
    Matrix4 local = world;
    if (Entity* parentEntity = GetParentEntity())
    {
        Matrix4 parentInverse;
        parentEntity->GetWorldMatrix().InvertAffine(parentInverse);
        // World is local times parent, so the parent's inverse on the right leaves the local part:
        // with an unrotated parent at x = 10 and a wanted world x of 15, local x becomes 5.
        local.Multiply(world, parentInverse);
    }
    SetLocalTransform(local);
    InvalidateTransform();
}

void Camera::LookFrom(const Vector3& eye, const Vector3& lookAt)
{
    Matrix4 view;
    view.LookAt(eye, lookAt, Vector3(0.0f, 1.0f, 0.0f));
    SetViewMatrix(view);
}

void Camera::SetTarget(Entity* entity)
{
    if (entity == nullptr || entity == this)
    {
        return;
    }
    StoreTarget(entity);
    SetViewMatrix(entity->GetInverseWorldMatrix());
}

void Camera::StoreTarget(Entity* /*entity*/) {}

void Camera::Hold(Entity*& slot, Entity* entity)
{
    if (entity != nullptr)
    {
        entity->AddRef();
    }
    // The new reference is taken before the old one is released, so holding the same entity again
    // cannot drop its count to zero in between.
    Entity* old = slot;
    slot = entity;
    if (old != nullptr)
    {
        old->Release();
    }
}

} // namespace velmar
