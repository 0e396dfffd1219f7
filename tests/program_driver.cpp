// Runs the whole program, as main() does, with a scripted user in place of a
// person: after the window is built, each step of the script runs at one of
// the event loop's waits, in order, and does what a user would (sets a path
// field's text and presses Return in it, clicks a codec entry, drags the
// slider, clicks a button, closes the window) or checks what it sees.
//
//   program-driver STEP...
//
//   source TEXT | output TEXT   set the field's text, then Return in it
//   video N | audio N           click entry N of the codec group
//   slide N                     N value changes of the "Progress" slider
//   encode | abort              click the button
//   kill                        the commodities exchange's kill command
//   close                       the window's close button
//   [ STEP... ]                 the steps inside, at one wait: their reports
//                               are all queued before the loop takes any
//   expect-open                 the window is open and shown
//   put-encoder FROM DIR        make DIR/mencoder a link to FROM
//   memory-mark                 note the heap bytes in use
//   memory-back KIB             the heap in use is at most KIB above the mark
//
// A step outside brackets runs only once the loop has taken every report
// queued before it, and checks that it has. Each report queued by a step
// counts once; a group checks that its reports are all queued when it ends.
// Exit status: the program's result, or 3 when a check failed or the script
// was not run to its end.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count; glibc's is not used then.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "gui.h"
#include "host.h"
#include "run.h"
#include "window.h"

namespace {

std::vector<std::string> script;
std::size_t next = 0;
RunState* run = nullptr;
bool failed = false;
std::size_t memoryMark = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "program-driver: check failed: %s\n", what.c_str());
    failed = true;
}

std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

const std::string& operand() {
    static const std::string none;
    if (next >= script.size()) {
        fail("a step lacks its operand");
        return none;
    }
    return script[next++];
}

long number() { return std::strtol(operand().c_str(), nullptr, 10); }

void setPath(cGuiPathString* field, const std::string& text) {
    field->lineEdit()->setText(QString::fromUtf8(text.c_str()));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

void clickEntry(cGuiRadioChoice* group, long entry) {
    QAbstractButton* button = group->buttons()->button(static_cast<int>(entry));
    if (button == nullptr) return fail("no codec entry " + std::to_string(entry));
    button->click();
}

// Runs the step at `next`; returns the number of reports it should queue.
std::size_t runStep() {
    const std::string step = script[next++];
    if (step == "source") {
        setPath(run->sourceField, operand());
        return 1;
    }
    if (step == "output") {
        setPath(run->outputField, operand());
        return 1;
    }
    if (step == "video" || step == "audio") {
        long entry = number();
        cGuiRadioChoice* group = step == "video" ? run->videoGroup : run->audioGroup;
        // A click on the entry already active changes nothing.
        bool changes = group->getState() != entry;
        clickEntry(group, entry);
        return changes ? 1 : 0;
    }
    if (step == "slide") {
        long count = number();
        QSlider* slider = run->progressSlider->slider();
        for (long i = 0; i < count; ++i) slider->setValue(slider->value() == 100 ? 0 : slider->value() + 1);
        return static_cast<std::size_t>(count);
    }
    if (step == "encode" || step == "abort") {
        (step == "encode" ? run->encodeButton : run->abortButton)->button()->click();
        return 1;
    }
    if (step == "kill") {
        guiAppClient->brokerCommand(CxCommand::kill);
        return 1;
    }
    if (step == "close") {
        run->window->widget()->close();
        return 1;
    }
    if (step == "[") {
        std::size_t queued = 0;
        while (next < script.size() && script[next] != "]") queued += runStep();
        if (next >= script.size()) fail("a group is not closed by ]");
        ++next;
        return queued;
    }
    if (step == "expect-open") {
        if (!run->window->isOpen() || !run->window->widget()->isVisible()) fail("the window is not open");
        return 0;
    }
    if (step == "put-encoder") {
        std::string from = operand();
        std::filesystem::path dir = operand();
        std::error_code error;
        std::filesystem::create_symlink(from, dir / "mencoder", error);
        if (error) fail("cannot link the encoder: " + error.message());
        return 0;
    }
    if (step == "memory-mark") {
        memoryMark = heapInUse();
        std::fprintf(stderr, "program-driver: heap in use %zu bytes\n", memoryMark);
        return 0;
    }
    if (step == "memory-back") {
        auto allowed = static_cast<std::size_t>(number()) * 1024;
        std::size_t now = heapInUse();
        std::fprintf(stderr, "program-driver: heap in use %zu bytes (%+lld since the mark)\n", now,
                     static_cast<long long>(now) - static_cast<long long>(memoryMark));
        if (now > memoryMark + allowed) fail("the heap did not come back to where it was");
        return 0;
    }
    fail("unknown step " + step);
    return 0;
}

void runNextStep() {
    if (next >= script.size()) return;
    std::size_t before = guiAppClient->queuedReports();
    if (before != 0) fail("a step began with " + std::to_string(before) + " reports still queued");
    std::size_t start = next;
    std::size_t expected = runStep();
    std::size_t queued = guiAppClient->queuedReports() - before;
    if (queued != expected)
        fail("step " + std::to_string(start) + " (" + script[start] + ") queued " + std::to_string(queued) +
             " reports, not " + std::to_string(expected));
    // A zero timer runs at a later wait, so after the loop has taken what
    // this step queued.
    if (next < script.size()) QTimer::singleShot(0, run->window->widget(), runNextStep);
}

void buildWindowThenScript(RunState& state) {
    buildMainWindow(state);
    run = &state;
    QTimer::singleShot(0, state.window->widget(), runNextStep);
}

}  // namespace

int main(int argc, char** argv) {
    script.assign(argv + 1, argv + argc);
    systemHost = &linuxHost();
    RunStages stages = programStages();
    stages.buildWindow = buildWindowThenScript;
    char* programArguments[] = {argv[0], nullptr};
    int result = processStart(1, programArguments, stages);
    if (next < script.size()) fail("the run ended before step " + std::to_string(next));
    std::fprintf(stderr, "program-driver: result %d\n", result);
    return failed ? 3 : result;
}
