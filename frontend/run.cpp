/*
 * Drives one whole run from process start to exit code. processStart opens the runtime library and
 * holds it open around runProgram, which passes one fresh RunState through the stages in order. A
 * throw in a stage skips the rest of the first guard, yet the report and the end of the services
 * still follow.
 */
#include "run.h"

#include "error.h"
#include "host.h"
#include "loop.h"
#include "services.h"
#include "window.h"

RunStages programStages() {
    return {startPlatformServices, prepareEncoderCommand, buildMainWindow,
            runEventLoop,          closeMainWindow,       endPlatformServices};
}

std::int32_t runProgram(std::int32_t argc, char** argv, const RunStages& stages) {
    RunState state;
    argumentCount = argc;
    argumentVector = argv;

    try {
        stages.startServices();
        stages.prepare(state);
        stages.buildWindow(state);
        stages.eventLoop(state);
        stages.closeWindow(state);
    } catch (...) {
        noteCaughtException();
    }

    try {
        reportUncaughtException();
        stages.endServices();
    } catch (...) {
        noteCaughtException();
    }

    // After raiseCleanup(5) in a stage this gives 5; after an ERR_ERR there is a report line, but
    // the result is 0.
    return errorCode == ERR_CLEANUP ? errorInfo.value : 0;
}

int processStart(int argc, char** argv, const RunStages& stages) {
    cLibrary* runtime = systemHost->openLibrary("ixemul.library", 50);
    if (runtime == nullptr) {
        if (cLibrary* intuition = systemHost->openLibrary("intuition.library", 0)) {
            systemHost->showRequester("startup message", "Need at least version 50 of ixemul.library.", "Abort");
            systemHost->closeLibrary(intuition);
        }
        if (argc == 0) systemHost->replyWorkbenchMessage();
        return 20;
    }
    int result = runProgram(argc, argv, stages);
    systemHost->closeLibrary(runtime);
    return result;
}
