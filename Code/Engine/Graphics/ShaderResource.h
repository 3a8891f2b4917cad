// ShaderResource<Count>: what pixel and vertex shaders share, a named,
// reference-counted Resource that knows which of its kind's Count engine
// constants its compiled code reads and at which registers.
//
// The used-constant list holds the indices of the constants found, in index
// order; the start register of an unused constant is -1 and its register
// count 0.
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/ResourceType.h"
#include "Foundation/String.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmar
{

template <int Count>
class ShaderResource : public Resource
{
public:
    static constexpr int ConstantCount = Count;

    // Compiles "Shaders/" + name + ".hlsl"; the base has nothing to compile.
    virtual bool Load(const String&) { return false; }

    int GetUsedConstantCount() const { return usedConstantCount; }
    // The index of the i-th constant the shader uses (i below the count).
    int GetUsedConstant(int i) const { return usedConstants[Slot(i)]; }
    // -1 and 0 for a constant the shader does not use.
    int GetStartRegister(int constant) const { return startRegisters[Slot(constant)]; }
    int GetRegisterCount(int constant) const { return registerCounts[Slot(constant)]; }

protected:
    explicit ShaderResource(ResourceType type) : Resource(type) { ClearUsedConstants(); }

    // Appends a constant to the used list with its registers.
    void AddUsedConstant(int constant, int startRegister, int registerCount)
    {
        if (constant < 0 || constant >= ConstantCount || usedConstantCount >= ConstantCount)
        {
            return;
        }
        usedConstants[static_cast<std::size_t>(usedConstantCount++)] = constant;
        startRegisters[static_cast<std::size_t>(constant)] = startRegister;
        registerCounts[static_cast<std::size_t>(constant)] = registerCount;
    }

    void ClearUsedConstants()
    {
        usedConstantCount = 0;
        usedConstants.fill(0);
        startRegisters.fill(-1);
        registerCounts.fill(0);
    }

    // Rebuilds the used list from names (in index order) and find, which
    // answers a name's description (startRegister, registerCount) or null.
    template <class Find>
    void RecordUsedConstants(const std::array<const char*, Count>& names, Find find)
    {
        ClearUsedConstants();
        for (int constant = 0; constant < ConstantCount; ++constant)
        {
            if (const auto* found = find(names[static_cast<std::size_t>(constant)]))
            {
                AddUsedConstant(constant, static_cast<int>(found->startRegister),
                                static_cast<int>(found->registerCount));
            }
        }
    }

private:
    // An index outside the table wraps rather than reading past it.
    static std::size_t Slot(int i) { return static_cast<std::size_t>(i) % ConstantCount; }

    int32_t usedConstantCount = 0;
    std::array<int32_t, ConstantCount> usedConstants{};
    std::array<int32_t, ConstantCount> startRegisters{};
    std::array<int32_t, ConstantCount> registerCounts{};
};

} // namespace velmar
