// The main procedure: its stages, its two guards and the process result.
#pragma once

#include <cstdint>

#include "encoder.h"

// The stages the run calls in order; tests hand it their own.
struct RunStages {
    void (*startServices)();
    void (*prepare)(RunState&);
    void (*buildWindow)(RunState&);
    void (*eventLoop)(RunState&);
    void (*closeWindow)(RunState&);
    void (*endServices)();
};

// The program's own stages.
RunStages programStages();

// Runs the stages: services started, command prepared, window built, loop,
// window closed inside the first guard; the report line and the services'
// end inside the second. The result is a clean-up request's value, else 0.
std::int32_t runProgram(std::int32_t argc, char** argv, const RunStages& stages);

// The process start: checks the runtime, then runs the program. Without the
// runtime it shows the "startup message" requester and returns 20.
int processStart(int argc, char** argv, const RunStages& stages);
