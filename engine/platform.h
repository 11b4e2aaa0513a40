#pragma once
// The platform facilities the game reaches through the engine, each in its own header: calendar time
// and wall clocks, the bridge to native classes, and the application (platform, reachability, URLs).
// Include the one you use.
#include "engine/application.h"
#include "engine/native_bridge.h"
#include "engine/wall_clock.h"
