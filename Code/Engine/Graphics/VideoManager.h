// VideoManager: the videos by name, in heaps that follow the world stack.
//
// The engine owns the one manager as a member for its whole life. Creating
// a world pushes a heap and a full release of it pops the heap, which stops
// and deletes that world's videos; names are free again per heap, and a
// lookup searches from the bottom heap up (NamedHeapObjectManager.h).
//
// Load checks that the top heap does not hold the name, then that the file
// exists (through the file manager, so a missing file fails before anything
// is opened), and only then builds the Video. It throws what those steps
// throw (NamedHeapObjectManagerException, FileManagerException,
// DirectShowTextureException); callers catch and go on:
//
//     try { video = manager->Load(name, files->GetFullPath(name)); }
//     catch (...) { ... try the next path ... }
//
// Play, Pause and Stop set a video's state (Video.h); Update, once a frame
// from the engine's services, updates every video from the bottom heap up
// and stops and rewinds each one whose stream has ended.
//
// Scripts hold a video as an identifier: a small number from 1 handed out
// at load and never given to another video, so an identifier kept past its
// heap's pop finds nothing rather than a newer video.
//
// Videos hold device textures and sound sources, so the engine calls
// ReleaseAll at shutdown before the graphics device and the sound system
// go; the destructor deletes whatever is left.
#pragma once

#include "Foundation/NamedHeapObjectManager.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/Video.h"

#include <cstdint>
#include <map>

namespace velmar
{

class VideoManager : public NamedHeapObjectManager<Video>, public Singleton<VideoManager>
{
public:
    VideoManager() = default;
    ~VideoManager() override;

    // The new video, stopped, in the top heap under name.
    Video* Load(const String& name, const String& path);
    // The video of that name in any heap, or null (Get throws instead).
    Video* Find(const String& name) const;

    // Each throws DirectShowTextureException when its step fails.
    void Play(Video* video);
    void Pause(Video* video);
    void Stop(Video* video);
    // A null video counts as stopped.
    bool IsStopped(const Video* video) const;

    // The time is not used: each video keeps its stream's own pace.
    void Update(float seconds);

    // Pops every heap, deleting every video.
    void ReleaseAll();

    // The video's identifier, 0 when no heap holds it.
    int32_t GetIdentifier(const Video* video) const;
    // Throws NamedHeapObjectManagerException::ObjectNotFound for 0 and for
    // any identifier whose video no heap holds any more.
    Video* GetByIdentifier(int32_t identifier) const;

protected:
    void OnPopHeap(const Heap& heap) override;

private:
    std::map<int32_t, Video*> byIdentifier;
    std::map<const Video*, int32_t> identifiers;
    int32_t nextIdentifier = 1;
};

} // namespace velmar
