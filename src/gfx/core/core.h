// The graphics core: the device and its frame, display modes, the shared
// render states, the handle table and the result check.
#pragma once
#include "gfx/core/device.h"
#include "gfx/core/handle.h"
