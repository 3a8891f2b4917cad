// NativeOrder: the names of all 465 native script functions, in the order in
// which the script system registers them, with the family of each.
//
// The order is part of the script interface: every native becomes a function
// (and takes a handle) in this order, fifteen family routines one after the
// other and GetDefinition last. Each family's tables are merged into its
// slice of this order when they are registered (ScriptLibraryBindings.h,
// FamilyRows.h), and the registration test checks that every family
// registers its whole slice.
//
// Invariants, checked at compile time in NativeOrder.cpp: 465 entries; each
// family's entries are contiguous and come in the order of NativeFamily; the
// per-family counts are those of NativeFamilyCounts.
//
//     for (const NativeOrderEntry& entry : GetNativeOrder()) ...
#pragma once

#include <cstdint>
#include <span>

namespace velmar
{

// In registration order; Definition is GetDefinition alone, which the script
// system registers after the fifteen families.
enum class NativeFamily : uint8_t
{
    Core,
    Math,
    Vector2,
    Vector3,
    Matrix3,
    Matrix4,
    Entity2D,
    Entity,
    Resource,
    Input,
    World,
    Sound,
    File,
    Interaction,
    VertexAnimation,
    Definition,
};

constexpr int NativeFamilyCount = 16;
constexpr int NativeCount = 465;

struct NativeOrderEntry
{
    const char* name;
    NativeFamily family;
};

// All entries in registration order.
std::span<const NativeOrderEntry> GetNativeOrder();

// The family's name as the log and the tests print it ("Core", "Math", ...).
const char* GetNativeFamilyName(NativeFamily family);

// Number of natives of the family.
int GetNativeFamilySize(NativeFamily family);

// Index of the name in the order (case-sensitive), or -1.
int FindNativeOrderIndex(const char* name);

} // namespace velmar
