// The composition root sees every subsystem.
#include "Foundation/Engine/Engine.h"
#include "World/Characters/Walker.h"
#include "Script/Processor.h"
