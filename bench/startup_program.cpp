// The program as main() runs it, with the window's close button pressed once
// the window's first frame is painted: the start-up road and the road back.
#include <QWidget>

#include "first_frame.h"
#include "gui.h"
#include "host.h"
#include "run.h"
#include "window.h"

namespace {

void buildWindowThenCloseAfterFirstFrame(RunState& state) {
    buildMainWindow(state);
    new CloseAfterFirstFrame(state.window->widget());
}

}  // namespace

int main(int argc, char** argv) {
    systemHost = &linuxHost();
    RunStages stages = programStages();
    stages.buildWindow = buildWindowThenCloseAfterFirstFrame;
    return processStart(argc, argv, stages);
}
