// Graphics adds Platform, and Foundation through it.
#pragma once
#include "Platform/Window.h"
#include "Foundation/Core.h"
#include <vector>
#include <SDL.h>
