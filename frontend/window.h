// The program's one window.
#pragma once

#include "encoder.h"

// Builds the application, lays out the window's controls, and builds and
// opens it, keeping the handles in state.
void buildMainWindow(RunState& state);
void closeMainWindow(RunState& state);
