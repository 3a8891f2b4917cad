// WorldManager: the world stack, the program's main loop.
//
// Run keeps the running worlds on a stack (bottom first) and runs the top
// one's frame loop until it ends, then moves on as the pending request says:
//   replace  (RequestWorld with unload true, the script "LoadWorld"): the
//            running world is fully released, popped and deleted, and the
//            named world is made and run;
//   suspend  (RequestWorld with unload false, "SpawnWorld"): the running
//            world stays on the stack, partially released, and the named
//            world runs above it;
//   return   (RequestReturn, "ExitWorld"): the running world is popped and
//            deleted and the one below runs again with its resumed flag set.
// A request is applied in the running world's next update
// (ApplyWorldRequest stops that world), so the switch happens about two
// frames after a script asked for it. A request made while another is
// pending replaces it; an empty name is no request; a return wins over a
// load asked for in the same frame. When a world ends with nothing pending
// (window closed, Escape), or the last world returns, the loop ends and
// every world left is fully released and deleted from the top down.
//
// A quit (the main window closed, or the process told to end) ends the
// program whatever is pending: RequestQuit sets a process-wide flag that
// Run obeys after the running world's loop, so no further world starts on a
// window that is going away.
//
// The stack does not know the world class: it makes each world through the
// factory it is given (the engine's makes a World). It also keeps the save
// games, which outlive every world.
#pragma once

#include "Foundation/SaveGameContainer.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <cstddef>
#include <vector>

namespace velmar
{

class CodeSection;

class WorldManager : public Singleton<WorldManager>
{
public:
    using WorldFactory = CodeSection* (*)(const String& name);

    explicit WorldManager(WorldFactory factory);
    // Deletes any world still held (Run leaves none).
    ~WorldManager();

    WorldManager(const WorldManager&) = delete;
    WorldManager& operator=(const WorldManager&) = delete;

    // Runs the world named by the setting "world", and whatever it leads to,
    // until no world is left to run.
    void Run();

    // The next world to run, and whether the running one is unloaded
    // (true) or suspended under it (false). Acts in the next world update.
    void RequestWorld(const String& name, bool unloadCurrent);
    // Ends the running world at once (its unload and stop flags) and runs
    // the world below it again.
    void RequestReturn();
    // Called first in every world update: with a name pending, stops the
    // running world, copying the request's unload flag into it, and returns
    // it; else does nothing and returns null.
    CodeSection* ApplyWorldRequest();

    // Puts a world on top of the stack without running it, as Run does just
    // before it runs one; the stack owns it from then on. For code that
    // drives a world's loading and frames itself, outside Run.
    void Push(CodeSection* world);
    // The running world (the top of the stack), or null.
    CodeSection* GetCurrentWorld() const { return stack.empty() ? nullptr : stack.back(); }
    size_t GetWorldCount() const { return stack.size(); }
    const String& GetPendingWorld() const { return nextWorld; }
    bool IsReturnRequested() const { return returnRequested; }
    SaveGameContainer& GetSaveGames() { return saveGames; }

    // The process-wide quit flag (see the head comment). Never cleared while
    // the program runs.
    static void RequestQuit() { quitRequested = true; }
    static bool IsQuitRequested() { return quitRequested; }
    // For tests that run several programs' worth of world stacks in one process.
    static void ClearQuit() { quitRequested = false; }

private:
    void ReleaseAll();

    WorldFactory factory;
    String nextWorld;
    std::vector<CodeSection*> stack;
    bool unloadCurrent = true;
    bool returnRequested = false;
    SaveGameContainer saveGames;

    static inline bool quitRequested = false;
};

} // namespace velmar
