// FlashManager: starting and stopping the movie. See FlashManager.h.
#include "Platform/FlashManager.h"

#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Platform/SwfContainer.h"
#include "Platform/WindowManager.h"

#include <climits>
#include <string>

#include <unistd.h>

namespace velmar
{

// Owns the single movie and uses the pointer itself as the playing state. A start passes through
// its checks in order, from no movie running, through valid handles and a known current directory,
// to an allowed path, before a container is created and loaded. Failure at any of them returns
// false and leaves no new movie behind.
FlashManager::FlashManager() = default;

// Defined here because the header only forward-declares SwfContainer, and unique_ptr needs the
// complete type to delete it.
FlashManager::~FlashManager()
{
    LogLine("FlashManager::Release \r\n");
    movie.reset();
}

bool FlashManager::PlayFlashFile(const char* path, void* window, void* instanceHandle, int x, int y, int width,
                                 int height)
{
    LogLine("FlashManager::PlayFlashFile() \r\n");
    // A refused start leaves the running movie as it is; the caller has to Stop it first.
    if (movie != nullptr)
    {
        LogLine("FlashManager::PlayFlashFile() Flash already running \r\n");
        return false;
    }
    if (window == nullptr || instanceHandle == nullptr)
    {
        LogLine("Error - Instance or Window Handle is NULL \r\n");
        return false;
    }
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof(folder)) == nullptr)
    {
        LogLine("Error retrieving current directory. Flash activex needs absolute paths. \r\n");
        Stop();
        return false;
    }
    if (path == nullptr || !PCFileManager::IsPathAllowed(path))
    {
        LogLine("Error: FlashManager::PlayFlashFile(), the movie %s is not inside the player's folder\r\n",
                path != nullptr ? path : "");
        return false;
    }
    // Content names folders with '\' or '/' in any letter case.
    const std::string absolutePath = std::string(folder) + "/" + PCFileManager::ResolvePath(path);
    LogLine("Loading File %s\r\n", absolutePath.c_str());

    movie = std::make_unique<SwfContainer>(window, instanceHandle);
    // The movie is already set at this point, so a failed load must clear it, or IsPlaying would
    // stay true and later starts would be refused. LoadSWF takes the size before the position, the
    // reverse of this method's order.
    if (!movie->LoadSWF(absolutePath.c_str(), width, height, x, y))
    {
        Stop();
        return false;
    }
    return true;
}

bool FlashManager::PlayFlashFileInMainWindow(const char* path, int x, int y, int width, int height)
{
    // Without a window manager both handles are null, and PlayFlashFile logs and refuses them.
    WindowManager* windows = WindowManager::GetInstance();
    void* window = windows != nullptr ? windows->GetNativeWindow() : nullptr;
    void* instanceHandle = windows != nullptr ? windows->GetInstanceHandle() : nullptr;
    return PlayFlashFile(path, window, instanceHandle, x, y, width, height);
}

bool FlashManager::Stop()
{
    movie.reset();
    return true;
}

void FlashManager::Update()
{
}

} // namespace velmar
