// Upwards through a relative path: wrong.
#include "Window.h"

#include "../Graphics/Texture.h"
