// Entry point of the Quillon Player.
//
// The engine shell that loads and runs worlds is not part of the program yet,
// so the player says so and ends rather than opening an empty window.
#include <cstdio>

int main()
{
    std::fputs("quillon-player: there is nothing to play yet; the engine shell is not built\n", stderr);
    return 1;
}
