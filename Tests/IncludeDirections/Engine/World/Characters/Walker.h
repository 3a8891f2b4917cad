#pragma once
#include "World/Interface/Panel.h"
#include "Foundation/Engine/CodeSection.h"
