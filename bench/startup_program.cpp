// The program as main() runs it, with the window's close button pressed at
// the first wait of the event loop: the start-up road and the road back.
#include <QTimer>
#include <QWidget>

#include "gui.h"
#include "host.h"
#include "run.h"
#include "window.h"

namespace {

void buildWindowThenClose(RunState& state) {
    buildMainWindow(state);
    QWidget* window = state.window->widget();
    QTimer::singleShot(0, window, [window] { window->close(); });
}

}  // namespace

int main(int argc, char** argv) {
    systemHost = &linuxHost();
    RunStages stages = programStages();
    stages.buildWindow = buildWindowThenClose;
    return processStart(argc, argv, stages);
}
