// ZelScriptSystem: construction order, the error flag and the world-scope
// resource lists.
#include "Script/ZelScriptSystem.h"

#include "Foundation/LogFile.h"
#include "Foundation/QuitOnEscape.h"
#include "Script/ZelScriptBindings.h"

namespace velmar
{

ZelScriptSystem::ZelScriptSystem(ZelScriptBindings* systemBindings) : bindings(systemBindings)
{
    // The containers, the compiler and the linker are members, built in
    // declaration order before this body runs.
    CreateBuiltInVariables();
    RegisterFunctions();
}

ZelScriptSystem::~ZelScriptSystem()
{
    // The entries are not released here: the containers that hold them are
    // gone or going at shutdown, and a world's own release gave them back.
    for (auto& list : lists)
    {
        list.clear();
    }
}

void ZelScriptSystem::CreateBuiltInVariables()
{
    if (bindings != nullptr)
    {
        bindings->CreateBuiltInVariables(*this);
    }
}

void ZelScriptSystem::RegisterFunctions()
{
    if (bindings != nullptr)
    {
        bindings->RegisterFunctions(*this);
    }
}

void ZelScriptSystem::SetError(bool flag)
{
    error = flag;
    SetQuitOnEscape(true);
}

void ZelScriptSystem::Add(ZelScriptResourceList list, Resource* resource)
{
    if (resource == nullptr)
    {
        return;
    }
    lists[static_cast<size_t>(list)].push_back(resource);
}

const std::vector<Resource*>& ZelScriptSystem::GetResources(ZelScriptResourceList list) const
{
    return lists[static_cast<size_t>(list)];
}

void ZelScriptSystem::SetResourceReleaser(ZelScriptResourceList list, ZelScriptResourceReleaser releaser)
{
    releasers[static_cast<size_t>(list)] = releaser;
}

void ZelScriptSystem::ReleaseResources()
{
    for (size_t i = 0; i < ZelScriptResourceListCount; ++i)
    {
        // Taken out first: a release may lead a resource's destructor to
        // append to the lists again.
        std::vector<Resource*> entries;
        entries.swap(lists[i]);
        if (entries.empty())
        {
            continue;
        }
        if (releasers[i] == nullptr)
        {
            LogLine("Error: ZelScriptSystem::ReleaseResources(), nothing releases the %s, %d references not given back\r\n",
                    ZelScriptResourceListNames[i], static_cast<int>(entries.size()));
            continue;
        }
        for (Resource* resource : entries)
        {
            releasers[i](resource);
        }
    }
}

} // namespace velmar
