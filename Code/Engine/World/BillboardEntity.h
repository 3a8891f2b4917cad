// BillboardEntity: an entity that shows one billboard at its world position.
//
// Its colour multiplies the billboard, its Euler z angle turns the quad on
// screen and its scale x is the quad's size (the batcher's half size). It is
// drawn in the scene's direct pass, after the render queue: Render queues one
// camera-facing quad with the 3D quad batcher while the squared distance to
// the current camera's world position is below the draw distance (9000000,
// 3000 units) and both render flags are on. The direct pass draws the
// billboard alone: its children are not visited.
//
// A billboard entity is never filed in the octree nor counted in a parent's
// box (the spatial flag is off). It holds its billboard with one counted
// reference, given back through the BillboardContainer.
#pragma once

#include "Foundation/Colour.h"
#include "World/Entity.h"

#include <cstdint>

namespace velmar
{

class Billboard;

class BillboardEntity : public Entity
{
public:
    static constexpr uint8_t RenderFlagRender = 0x01;
    static constexpr uint8_t RenderFlagIndividual = 0x02;
    static constexpr float DefaultDrawDistance = 9000000.0f;

    BillboardEntity();
    ~BillboardEntity() override;

    // Gives back the old billboard and takes a reference on the new one.
    void SetBillboard(Billboard* newBillboard);
    Billboard* GetBillboard() const { return billboard; }

    void SetColour(float r, float g, float b, float a) { colour = Colour(r, g, b, a); }
    const Colour& GetColour() const { return colour; }

    // Squared distance.
    float GetDrawDistance() const { return drawDistance; }
    void SetDrawDistance(float squared) { drawDistance = squared; }

    uint8_t GetRenderFlags() const { return renderFlags; }
    void SetRenderFlag(uint8_t bit, bool on);

    // The billboard alone, children not visited.
    void RenderDirect() override;
    // Queues the quad (see the head comment) and, while showEntityNames is
    // on, the name, also beyond the draw distance.
    virtual void Render();

private:
    Billboard* billboard = nullptr;
    Colour colour = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    float drawDistance = DefaultDrawDistance;
    uint8_t renderFlags = RenderFlagRender | RenderFlagIndividual;
};

} // namespace velmar
