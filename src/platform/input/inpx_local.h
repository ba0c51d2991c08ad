// The input layer's shared state.
#pragma once
#include "platform/input/input.h"

#include <vector>

extern SysInput* _INPXInput;
extern uint32_t _INPXCoopFlags;
extern SysWindow* _INPXWindow;
extern std::vector<SysControllerInfo> _INPXControllers; // the last enumeration

bool _INPXCheck(int32_t result, int flag, const char* tag); // true when result is a failure
