/*
 * Waits for one changed control at a time and runs its reaction to the end before taking the next,
 * so an encode holds up all later reports until the encoder has ended.
 */
#include "loop.h"

#include "gui.h"

void runEventLoop(RunState& state) {
    // Cleared on entry so that the loop can be run again on the same state.
    state.endLoop = false;
    do {
        cGuiItem* changed = waitForChangedGuiItem();
        state.changedItem = changed;
        // Null stands for the window itself; without a close request the loop just waits again.
        if (changed == nullptr) {
            if (state.window->getCloseRequest(false)) state.endLoop = true;
        } else if (changed == state.sourceField) {
            sourceReaction(state);
        } else if (changed == state.outputField) {
            outputReaction(state);
        } else if (changed == state.videoGroup) {
            videoReaction(state);
        } else if (changed == state.audioGroup) {
            audioReaction(state);
        } else if (changed == state.progressSlider) {
            // The slider shows nothing yet.
        } else if (changed == state.encodeButton) {
            encodeReaction(state);
        } else if (changed == state.abortButton) {
            // Nothing stops a running encoder.
        }
    } while (!state.endLoop);
}
