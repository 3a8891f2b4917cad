// VideoManager: loading, play states and the per-frame update of the
// videos. See VideoManager.h.
#include "Graphics/VideoManager.h"

#include "Foundation/FileManager.h"
#include "Foundation/NamedHeapObjectManagerException.h"
#include "Graphics/D3DGraphicsDevice.h"

#include <limits>
#include <memory>
#include <stdexcept>

namespace velmar
{

// Keeps videos by name in heaps and gives each loaded one a number that scripts can hold. Load
// puts the video in the heap and records it in two maps, number to video and video to number,
// which must change together. OnPopHeap takes a heap's videos out of both maps again, so that
// neither is left with a pointer to a deleted video. The state calls and Update act on the videos
// directly and leave the maps alone.
VideoManager::~VideoManager()
{
    ReleaseAll();
}

Video* VideoManager::Load(const String& name, const String& path)
{
    CheckNameFree(name);
    FileManager* files = FileManager::GetInstance();
    // A missing file manager gives the same invalid handle as a missing file, so both end in
    // FileNotFound.
    const FileHandle handle = files != nullptr ? files->Open(path.GetText(), true) : InvalidFileHandle;
    if (handle == InvalidFileHandle)
    {
        throw FileManagerException::FileNotFound;
    }
    // The handle only proved that the file opens; the Video is given the path.
    files->Close(handle);
    const D3DGraphicsDevice* graphics = D3DGraphicsDevice::GetD3DInstance();
    // Tested before the Video is built, so a failure leaves nothing to undo and the increment
    // below cannot overflow.
    if (nextIdentifier == std::numeric_limits<int32_t>::max())
    {
        throw std::length_error("Too many videos loaded");
    }
    auto video = std::make_unique<Video>(graphics != nullptr ? graphics->GetDevice() : nullptr, path);
    Video* added = Add(name, std::move(video));
    byIdentifier[nextIdentifier] = added;
    identifiers[added] = nextIdentifier;
    ++nextIdentifier;
    return added;
}

int32_t VideoManager::GetIdentifier(const Video* video) const
{
    auto found = identifiers.find(video);
    // 0 is free to mean "none" because numbering starts at 1.
    return found != identifiers.end() ? found->second : 0;
}

Video* VideoManager::GetByIdentifier(int32_t identifier) const
{
    auto found = byIdentifier.find(identifier);
    if (found == byIdentifier.end())
    {
        throw NamedHeapObjectManagerException::ObjectNotFound;
    }
    return found->second;
}

void VideoManager::OnPopHeap(const Heap& heap)
{
    for (const auto& entry : heap)
    {
        // Matched by address, so the heap must still hold its videos here.
        auto identifier = identifiers.find(entry.second.get());
        if (identifier != identifiers.end())
        {
            // This erase comes first because it reads the number from the entry that the next line
            // destroys.
            byIdentifier.erase(identifier->second);
            identifiers.erase(identifier);
        }
    }
}

Video* VideoManager::Find(const String& name) const
{
    for (const Heap& heap : GetHeaps())
    {
        auto found = heap.find(name);
        if (found != heap.end())
        {
            return found->second.get();
        }
    }
    return nullptr;
}

void VideoManager::Play(Video* video)
{
    if (video != nullptr)
    {
        video->SetState(Video::Playing);
    }
}

void VideoManager::Pause(Video* video)
{
    if (video != nullptr)
    {
        video->SetState(Video::Paused);
    }
}

void VideoManager::Stop(Video* video)
{
    if (video != nullptr)
    {
        video->SetState(Video::Stopped);
    }
}

bool VideoManager::IsStopped(const Video* video) const
{
    return video == nullptr || video->IsStopped();
}

void VideoManager::Update(float seconds)
{
    (void)seconds;
    for (const Heap& heap : GetHeaps())
    {
        for (const auto& entry : heap)
        {
            if (entry.second->Update())
            {
                entry.second->Finish();
            }
        }
    }
}

void VideoManager::ReleaseAll()
{
    while (GetHeapCount() > 0)
    {
        PopHeap();
    }
}

} // namespace velmar
