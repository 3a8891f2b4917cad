// TestWorlds: frame loops driven without a window.
//
// ScriptedServices stands in for the engine: it hands out the frame times it
// is given, counts frames, and asks the test whether a frame's services
// report a stop (a quit sets the world stack's quit flag, as a closed
// window does). TestWorld is a CodeSection that behaves as World does
// towards the stack (the pending request is applied first in every update)
// and writes what happens to it into a journal, each frame's services
// included, so a test compares the whole sequence.
#pragma once

#include "Foundation/Engine/CodeSection.h"
#include "Foundation/Engine/CodeSectionServices.h"
#include "Foundation/Engine/WorldManager.h"
#include "Foundation/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmar::test
{

using Journal = std::vector<std::string>;

class ScriptedServices final : public CodeSectionServices
{
public:
    enum class Frame
    {
        Run,
        Stop, // the services report a stop (Escape)
        Quit, // the window was closed
    };

    ScriptedServices() { CodeSection::SetServices(this); }
    ~ScriptedServices() { CodeSection::SetServices(nullptr); }

    // The frame times to hand out, in order; then 1/60 s each.
    std::vector<float> frameTimes;
    // What the services of frame n (from 1) report.
    std::function<Frame(int frame)> frameResult;
    // The handle CreateFreeCamera reports.
    int32_t cameraHandle = 0;
    // Frames after which a runaway loop is stopped and the test failed.
    int frameLimit = 200;

    Journal* journal = nullptr;
    std::vector<float> servicesTimes;
    int frame = 0;
    bool keyRepeat = false;
    float keyRepeatDelay = 0.0f;
    float keyRepeatInterval = 0.0f;

    float TickFrameTime() override
    {
        const size_t index = servicesTimes.size();
        return index < frameTimes.size() ? frameTimes[index] : 1.0f / 60.0f;
    }

    bool UpdateServices(float dt) override
    {
        servicesTimes.push_back(dt);
        ++frame;
        if (journal != nullptr)
        {
            journal->push_back("frame " + std::to_string(frame));
        }
        if (frame > frameLimit)
        {
            ADD_FAILURE() << "the frame loop did not end";
            WorldManager::RequestQuit();
            return true;
        }
        const Frame result = frameResult ? frameResult(frame) : Frame::Run;
        if (result == Frame::Quit)
        {
            WorldManager::RequestQuit();
        }
        return result != Frame::Run;
    }

    void SetKeyRepeat(bool on, float delay, float interval) override
    {
        keyRepeat = on;
        keyRepeatDelay = delay;
        keyRepeatInterval = interval;
    }
    Entity* CreateFreeCamera(int32_t& handle) override
    {
        handle = cameraHandle;
        return nullptr;
    }
    void ReleaseFreeCamera(Entity* /*camera*/) override {}
    void SetCurrentCamera(Entity* /*camera*/) override {}
    void UpdateFreeCamera(Entity* /*camera*/, float /*dt*/) override {}
};

// What a test world does in its n-th update (from 1) of one object.
using WorldBehaviour = std::function<void(CodeSection& world, int update)>;

class TestWorld : public CodeSection
{
public:
    TestWorld(const std::string& worldName, Journal& worldJournal, WorldBehaviour worldBehaviour,
              bool createResult)
        : name(worldName), journal(worldJournal), behaviour(std::move(worldBehaviour)), createSucceeds(createResult)
    {
    }
    ~TestWorld() override { journal.push_back("delete " + name); }

    bool Create() override
    {
        journal.push_back((GetResumed() ? "resume " : "create ") + name);
        return createSucceeds;
    }
    void Release() override { journal.push_back((GetUnload() ? "full release " : "release ") + name); }
    void Update() override
    {
        if (WorldManager* worlds = WorldManager::GetInstance())
        {
            worlds->ApplyWorldRequest();
        }
        if (IsStopping())
        {
            return;
        }
        journal.push_back("update " + name);
        ++updates;
        if (behaviour)
        {
            behaviour(*this, updates);
        }
    }
    void Render() override { journal.push_back("render " + name); }

private:
    std::string name;
    Journal& journal;
    WorldBehaviour behaviour;
    bool createSucceeds;
    int updates = 0;
};

// The worlds a test's world stack can make, by name; the stack's factory
// reaches the current table through a process-wide pointer.
class TestWorldTable
{
public:
    explicit TestWorldTable(Journal& tableJournal) : journal(tableJournal) { current = this; }
    ~TestWorldTable() { current = nullptr; }

    void Add(const std::string& name, WorldBehaviour behaviour, bool createResult = true)
    {
        worlds[name] = {std::move(behaviour), createResult};
    }

    static CodeSection* Make(const String& name)
    {
        if (current == nullptr)
        {
            return nullptr;
        }
        auto found = current->worlds.find(name.GetText());
        if (found == current->worlds.end())
        {
            ADD_FAILURE() << "the stack asked for an unknown world '" << name.GetText() << "'";
            return nullptr;
        }
        return new TestWorld(found->first, current->journal, found->second.behaviour, found->second.createResult);
    }

private:
    struct Entry
    {
        WorldBehaviour behaviour;
        bool createResult = true;
    };
    Journal& journal;
    std::map<std::string, Entry> worlds;
    static inline TestWorldTable* current = nullptr;
};

} // namespace velmar::test
