// Platform core services: timers, the error log and object handles, and the
// text, INI and data-file helpers that every layer reads its data with.
#pragma once
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/helpers.h"
#include "platform/core/idpool.h"
#include "platform/core/ini.h"
#include "platform/core/parse.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"
