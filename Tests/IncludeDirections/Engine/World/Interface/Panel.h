// A new folder of World is World's: it sees Graphics and Script, not the engine.
#pragma once
#include "Graphics/Texture.h"
#include "Script/Processor.h"
#   include  <Foundation/Engine/Engine.h>
