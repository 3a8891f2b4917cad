// NodeKinds: the two tag words that every entity carries.
//
// The family bits say which base families a node belongs to; the kind bits
// say which concrete 3D classes it is. Every constructor ORs in its own bit,
// so a derived object carries the bits of all its bases (a FollowCamera has
// Camera | FollowCamera). Code tests these bits, never run-time type
// information, before it treats a node as a class: the values are part of
// the contract with the loaders and the script functions, so they never
// change. The 2D classes use the kind word with bits of their own
// (Interface/Entity2DKinds.h).
#pragma once

#include <cstdint>

namespace velmar
{

namespace NodeFamily
{
constexpr uint32_t StateEntity = 0x1;
constexpr uint32_t Entity = 0x2;
constexpr uint32_t Entity2D = 0x4;
} // namespace NodeFamily

namespace EntityKind
{
constexpr uint32_t Renderable = 0x0001;
constexpr uint32_t Interaction = 0x0002;
constexpr uint32_t SceneGraph = 0x0004; // set by the scene graph's Initialise, not its constructor
constexpr uint32_t Light = 0x0008;
constexpr uint32_t Camera = 0x0010;
constexpr uint32_t Actor = 0x0020;
constexpr uint32_t NPC = 0x0040;
constexpr uint32_t Player = 0x0080;
constexpr uint32_t FreeCamera = 0x0100;
constexpr uint32_t FollowCamera = 0x0200;
constexpr uint32_t FirstPersonCamera = 0x0400;
constexpr uint32_t Billboard = 0x0800;
constexpr uint32_t Spline = 0x1000;
constexpr uint32_t LookAtCameraOverride = 0x2000;
} // namespace EntityKind

} // namespace velmar
