#pragma once
#include "Foundation/Core.h"
