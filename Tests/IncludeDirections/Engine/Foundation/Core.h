// The core reaching up into Graphics: wrong.
#pragma once
#include "Graphics/Texture.h"
