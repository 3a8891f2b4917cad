// FlashManager: the one Flash movie a world's scripts can show.
//
// One process-wide instance (Singleton), created and deleted by the engine.
// It owns at most one movie (SwfContainer) laid over a rectangle of the main
// window: PlayFlashFile starts one (refused while another is up), Stop tears
// it down, and IsPlaying is true from a successful start until the stop,
// also after the movie's last frame. While a movie plays the world skips its
// drawing except when a redraw was requested; the main window requests one on
// its first activation, and the world clears the request after drawing.
//
// Movies are loose files named relative to the player's folder; a name that
// leads outside the folder (an absolute path, "..", a link out) is refused
// with a logged error. The host is handed the absolute path.
//
//     FlashManager flash;
//     flash.PlayFlashFileInMainWindow("Movies/intro.swf", 0, 0, 640, 480);
//     if (flash.IsPlaying() && !flash.GetRedrawRequest()) ... skip the frame
#pragma once

#include "Foundation/Singleton.h"

#include <memory>

class SwfContainer;

namespace velmar
{

class FlashManager : public Singleton<FlashManager>
{
public:
    FlashManager();
    ~FlashManager();

    // window and instanceHandle: the handles of the window the movie goes over.
    bool PlayFlashFile(const char* path, void* window, void* instanceHandle, int x, int y, int width, int height);
    // PlayFlashFile over the window manager's main window.
    bool PlayFlashFileInMainWindow(const char* path, int x, int y, int width, int height);
    // Tears the movie down, if any. Always true.
    bool Stop();
    bool IsPlaying() const { return movie != nullptr; }

    void SetRedrawRequest(bool on) { redrawRequest = on; }
    bool GetRedrawRequest() const { return redrawRequest; }

    // Called once a frame; the host keeps its own clock, so nothing is due.
    void Update();

    // The movie up now, or null.
    const SwfContainer* GetMovie() const { return movie.get(); }

private:
    std::unique_ptr<SwfContainer> movie;
    bool redrawRequest = false;
};

} // namespace velmar
