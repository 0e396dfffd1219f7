// The event loop: each reported change runs its reaction.
#pragma once

#include "encoder.h"

// Runs until a window-level report finds the window's close request set.
void runEventLoop(RunState& state);
