/*
 * Builds the window from nested groups and stores the control handles that the event loop later
 * compares with each report. prepareEncoderCommand must have run before, as the radio groups take
 * their labels from the state.
 */
#include "window.h"

#include "gui.h"

void buildMainWindow(RunState& state) {
    BuildApp();
    cGuiWindow* window = CreateGuiWindow("Quillvex 0.1 Alpha");
    state.window = window;
    window->beginGroupVertical();
    state.sourceField = window->addPathString("Soucre");
    state.outputField = window->addPathString("Output");
    window->beginGroupHorizontal();
    state.videoGroup = window->addRadioChoice(nullptr, state.videoChoices);
    state.audioGroup = window->addRadioChoice(nullptr, state.audioChoices);
    window->endGroup();
    cGuiSlider* slider = window->addSlider("Progress", 0, 100);
    state.progressSlider = slider->setState(0);
    window->beginGroupHorizontal();
    state.encodeButton = window->addButton("Encode");
    state.abortButton = window->addButton("Abort");
    window->endGroup();
    // Closes the outer vertical group; the two rows inside it have already been closed.
    window->endGroup();
    window->build(false);
}

void closeMainWindow(RunState& state) { state.window->close(); }
