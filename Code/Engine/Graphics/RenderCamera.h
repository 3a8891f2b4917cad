// RenderCamera: what the render-target manager reads of the camera that a
// frame is drawn through.
//
// The camera entities of the world implement it (the graphics code never
// sees an entity): the view is the camera's inverse world matrix, the
// projection its projection matrix (rebuilt by the camera when its lens
// changed), the eye its world position. The render-target manager holds the
// camera as a counted reference through AddCameraReference and
// ReleaseCameraReference, and reports its ID (the handle by which scripts
// name it) through the variable "cameraEntity".
#pragma once

#include "Foundation/Matrix4.h"
#include "Foundation/Vector3.h"

#include <cstdint>

namespace velmar
{

class RenderCamera
{
public:
    virtual ~RenderCamera() = default;

    virtual int32_t GetCameraID() const = 0;
    virtual void AddCameraReference() = 0;
    virtual void ReleaseCameraReference() = 0;
    // The inverse world matrix, recomputed when stale.
    virtual const Matrix4& GetCameraViewMatrix() = 0;
    // Brought up to date first when the lens changed.
    virtual const Matrix4& GetCameraProjectionMatrix() = 0;
    // The world position (where the camera is, whatever its parent), from
    // the world matrix recomputed when stale.
    virtual Vector3 GetCameraEyePosition() = 0;
};

} // namespace velmar
