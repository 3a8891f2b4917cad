// Entity2DMouse: the mouse as the 2D interface sees it in one frame.
//
// The input code fills one of these once per frame, before the world's
// update, from the Mouse (the cursor position in back-buffer pixels and the
// left button), and the 2D batcher keeps the resolution scale in it (back-
// buffer size over the virtual 2D resolution while that is on, else 1 and
// 1); it is installed with Entity2D::SetMouse. Tests fill their own. Hit
// tests work in virtual units: the cursor divided by the scale.
#pragma once

#include "Foundation/Vector2.h"

namespace velmar
{

struct Entity2DMouse
{
    // The cursor in back-buffer pixels.
    float x = 0.0f;
    float y = 0.0f;
    // The left button: down now, and went down this frame.
    bool leftHeld = false;
    bool leftPressed = false;
    // The wheel's movement this frame (120 per notch, positive away from
    // the user).
    float wheel = 0.0f;
    // The 2D batcher's resolution scale.
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    // The cursor in virtual 2D units; a scale of 0 counts as 1.
    Vector2 GetVirtualPosition() const
    {
        return Vector2(scaleX != 0.0f ? x / scaleX : x, scaleY != 0.0f ? y / scaleY : y);
    }
};

} // namespace velmar
