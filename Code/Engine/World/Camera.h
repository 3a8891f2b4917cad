// Camera: an entity that the render-target manager renders through.
//
// Its inverse world matrix is the view, its projection matrix the
// projection, its world position the eye. It holds the lens (near and far
// distances, vertical field of view) and the caches built from it: the
// projection, valid while its flag is set (a lens change clears it), and the
// view frustum's flag, which every transform change clears as well.
//
// A camera is static (its own velocities never move it) and is not spatial
// (never filed in the octree, never part of a parent's subtree box). The
// update of a plain Camera does nothing at all, not even its children or its
// script; the moving kinds (FreeCamera, FollowCamera, LookAtCameraOverride,
// FirstPersonCamera) replace it. Cameras place themselves with
// SetViewMatrix, which turns a view matrix back into the local transform.
//
// The render-target manager draws through a camera as a RenderCamera: the
// view is the inverse world matrix, the projection is brought up to date
// when stale, the eye is the world position, the ID the entity's handle,
// and the manager's reference is the entity's own count. GetFrustum keeps the view
// volume (from inverse world x projection) until the lens or the pose
// changes; the visibility walk tests bounding spheres against it.
//
// The screen comes from the installed IViewport (see IViewport.h). Points
// behind the camera, and every point while no viewport is installed, map to
// the off-screen position (-100000, -100000).
//
// Entities that cameras hold (targets, followed and eye entities) are counted
// references, given back through their container when replaced and when the
// camera dies.
#pragma once

#include "Foundation/Matrix4.h"
#include "Foundation/Vector2.h"
#include "Foundation/Vector3.h"
#include "Graphics/Frustum.h"
#include "Graphics/RenderCamera.h"
#include "World/Entity.h"

namespace velmar
{

class IViewport;

class Camera : public Entity, public RenderCamera
{
public:
    static constexpr float DefaultNear = 1.0f;
    static constexpr float DefaultFar = 30000.0f;
    // 55 degrees.
    static constexpr float DefaultFieldOfView = 0.95993109f;
    static constexpr float OffScreen = -100000.0f;

    Camera();
    ~Camera() override;

    // A plain camera does nothing in its update.
    void Update(float dt) override;
    // Entity's, then the frustum is marked stale.
    void InvalidateTransform() override;

    // projection := PerspectiveFov(field of view, the viewport's aspect
    // ratio, near, far). A degenerate lens leaves the matrix as it was and
    // still counts as valid. False, with nothing changed, without a viewport.
    bool UpdateProjection();
    // The screen position in pixels of a world point (see the head comment).
    Vector2 WorldToScreen(const Vector3& point);
    // The unit direction from the camera's world position through a pixel;
    // the camera's forward axis while there is no viewport.
    Vector3 ScreenToRay(const Vector2& pixel);
    // Places the camera so that its view matrix is the given one.
    void SetViewMatrix(const Matrix4& view);
    // Takes the entity's pose; the kinds that hold a target entity also keep
    // it (a counted reference). Null, or the camera itself, does nothing.
    void SetTarget(Entity* entity);

    float GetNear() const { return nearDistance; }
    float GetFar() const { return farDistance; }
    float GetFieldOfView() const { return fieldOfView; }
    // The lens setters mark the projection and the frustum stale.
    void SetNearFar(float nearValue, float farValue);
    void SetFieldOfView(float radians);

    const Matrix4& GetProjection() const { return projection; }
    // The view volume, rebuilt first when the lens or the pose changed (the
    // projection too, when stale).
    const Frustum& GetFrustum();
    // Inverse world x projection, as of the last frustum rebuild.
    const Matrix4& GetViewProjection() const { return viewProjection; }

    // RenderCamera.
    int32_t GetCameraID() const override { return GetHandle(); }
    void AddCameraReference() override { AddRef(); }
    void ReleaseCameraReference() override { Release(); }
    const Matrix4& GetCameraViewMatrix() override { return GetInverseWorldMatrix(); }
    const Matrix4& GetCameraProjectionMatrix() override;
    Vector3 GetCameraEyePosition() override { return GetWorldPosition(); }
    bool IsProjectionValid() const { return projectionValid; }
    bool IsFrustumValid() const { return frustumValid; }

    static void SetViewport(IViewport* screen) { viewport = screen; }
    static IViewport* GetViewport() { return viewport; }

protected:
    // Keeps the target of SetTarget; a plain camera keeps none.
    virtual void StoreTarget(Entity* entity);
    // Replaces the entity held in slot: a reference on the new one, the old
    // one's given back.
    static void Hold(Entity*& slot, Entity* entity);
    // The camera's view along the given eye and look-at point, up +y.
    void LookFrom(const Vector3& eye, const Vector3& lookAt);
    void InvalidateLens();

private:
    float nearDistance = DefaultNear;
    float farDistance = DefaultFar;
    bool projectionValid = false;
    bool frustumValid = false;
    float fieldOfView = DefaultFieldOfView;
    Matrix4 projection;
    Matrix4 viewProjection;
    Frustum frustum;

    static inline IViewport* viewport = nullptr;
};

} // namespace velmar
