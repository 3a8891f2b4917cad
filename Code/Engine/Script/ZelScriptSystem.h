// ZelScriptSystem: the one object of the script language.
//
// Created by the engine before the world stack and deleted at shutdown. It
// owns, in construction order, the instruction set, the registry of every
// script function (compiled and native), the registry of processors, the
// compiler, the linker, the script-error flag and six world-scope lists of
// resources loaded on behalf of the running world's scripts and 2D
// interface. Reached through GetInstance() while it lives, like each of its
// containers, the compiler and the linker.
//
// The script-error flag goes from false to true once (SetError, called by a
// halting processor, the world's loading and the player) and is never
// cleared: after the first script error no script runs until the program
// ends. Setting it switches quit-on-Escape on.
//
// The six lists each hold one counted reference per entry, given back by
// ReleaseResources (the world's full release) through the container of the
// list's kind, in the order of ZelScriptResourceList. Those containers sit
// above this library, and most exist before it: the engine registers their
// release functions with SetResourceReleaser once the script system exists
// (World/ScriptResourceReleasers.h).
#pragma once

#include "Foundation/Resource.h"
#include "Foundation/Singleton.h"
#include "Script/ZelScriptCompiler.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptLinker.h"
#include "Script/ZelScriptOpcodeTable.h"
#include "Script/ZelScriptProcessorContainer.h"

#include <cstddef>
#include <vector>

namespace velmar
{

class ZelScriptBindings;

// In the order in which ReleaseResources gives the lists back.
enum class ZelScriptResourceList : int
{
    Fonts = 0,
    Models = 1,
    Textures = 2,
    SkinMeshAnimations = 3,
    CollisionGeometry = 4,
    Sounds = 5,
};

constexpr size_t ZelScriptResourceListCount = 6;

inline constexpr const char* ZelScriptResourceListNames[] = {
    "fonts", "models", "textures", "skin-mesh animations", "collision geometry", "sounds",
};
static_assert(sizeof(ZelScriptResourceListNames) / sizeof(ZelScriptResourceListNames[0]) ==
                  ZelScriptResourceListCount,
              "one name per resource list");

// Gives one reference of a resource back to its container.
using ZelScriptResourceReleaser = void (*)(Resource* resource);

class ZelScriptSystem : public Singleton<ZelScriptSystem>
{
public:
    // Builds the containers, clears the flag and the lists, then lets the
    // bindings create the built-in variables and register the natives.
    explicit ZelScriptSystem(ZelScriptBindings* bindings = nullptr);
    // Empties the lists without releasing, then destroys the linker, the
    // compiler, the processors, the functions and the opcode table, in that
    // order.
    ~ZelScriptSystem();

    ZelScriptSystem(const ZelScriptSystem&) = delete;
    ZelScriptSystem& operator=(const ZelScriptSystem&) = delete;

    void CreateBuiltInVariables();
    void RegisterFunctions();

    // Stores the flag and switches quit-on-Escape on.
    void SetError(bool flag);
    bool GetError() const { return error; }

    void AddTexture(Resource* resource) { Add(ZelScriptResourceList::Textures, resource); }
    void AddModel(Resource* resource) { Add(ZelScriptResourceList::Models, resource); }
    void AddFont(Resource* resource) { Add(ZelScriptResourceList::Fonts, resource); }
    void AddSkinMeshAnimation(Resource* resource) { Add(ZelScriptResourceList::SkinMeshAnimations, resource); }
    void AddCollisionGeometry(Resource* resource) { Add(ZelScriptResourceList::CollisionGeometry, resource); }
    void AddSound(Resource* resource) { Add(ZelScriptResourceList::Sounds, resource); }
    // Appends one reference that the caller has just acquired; null is not kept.
    void Add(ZelScriptResourceList list, Resource* resource);
    const std::vector<Resource*>& GetResources(ZelScriptResourceList list) const;

    void SetResourceReleaser(ZelScriptResourceList list, ZelScriptResourceReleaser releaser);
    // One release per entry, list by list in ZelScriptResourceList order,
    // then every list is empty. A list whose container has registered no
    // releaser keeps nothing either: its entries are logged as an error.
    void ReleaseResources();

    ZelScriptOpcodeTable& GetOpcodeTable() { return opcodeTable; }
    ZelScriptFunctionContainer& GetFunctions() { return functions; }
    ZelScriptProcessorContainer& GetProcessors() { return processors; }
    ZelScriptCompiler& GetCompiler() { return compiler; }
    ZelScriptLinker& GetLinker() { return linker; }

private:
    ZelScriptBindings* bindings;
    ZelScriptOpcodeTable opcodeTable;
    ZelScriptFunctionContainer functions;
    ZelScriptProcessorContainer processors;
    ZelScriptCompiler compiler{opcodeTable};
    ZelScriptLinker linker;
    bool error = false;
    std::vector<Resource*> lists[ZelScriptResourceListCount];
    ZelScriptResourceReleaser releasers[ZelScriptResourceListCount] = {};
};

} // namespace velmar
