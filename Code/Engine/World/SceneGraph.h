// SceneGraph: the root entity of a world's 3D scene.
//
// The scene-graph files build the entity tree under it; Initialise sizes
// the octree to a power-of-two multiple of 200 that covers the whole tree
// (united with the origin), files every spatial entity and then initialises
// the tree. Its update runs the collision frame around the tree's update
// (only while it is active): the collision manager's list is emptied, the
// tree updates, the manager resolves and the collision watches are flagged;
// its
// render clears the render queue, runs the visibility walk, hands the
// ambient colour to the queue, lets the queue draw its passes and then runs
// the direct pass in which billboards queue their quads. It never moves.
//
//     SceneGraph* root = ...;           // EntityContainer::Create(name, "SceneGraph")
//     // ... scene-graph files add the entities ...
//     root->Initialise();               // logs the extents, files the octree
//     root->Update(dt); root->Render(); // each frame
#pragma once

#include "World/EntityOctree.h"
#include "World/RenderableEntity.h"

namespace velmar
{

class SceneGraph : public RenderableEntity
{
public:
    SceneGraph();
    ~SceneGraph() override;

    void Update(float dt) override;
    // Sizes and fills the octree, then initialises every entity.
    void Initialise() override;
    void Render() override;
    // Re-sizes and re-fills the octree without logging and without
    // initialising entities.
    void RebuildOctree();

    EntityOctree& GetOctree() { return octree; }
    const EntityOctree& GetOctree() const { return octree; }

    // The scene's ambient light, handed to the render queue every frame.
    float ambientRed = 0.5f;
    float ambientGreen = 0.5f;
    float ambientBlue = 0.5f;

private:
    void SizeAndFillOctree();

    EntityOctree octree;
    // While the render queue draws, from inside Render.
    bool rendering = false;
};

} // namespace velmar
