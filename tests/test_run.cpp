// The program run: its stages in order, the two guards, the report line
// and the process result; and the process start's requester.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "error.h"
#include "recording_host.h"
#include "run.h"
#include "services.h"

namespace {

// What a stage does after logging its call.
enum class Act { none, cleanup10, errorErr, errorCodeAlone, noCode, badAlloc, nothrowNewFails };

// The raising cases have no break, so they rely on raiseCleanup() and raiseError() not returning;
// if one did, control would fall into the next case and raise something else.
void act(Act a) {
    switch (a) {
        case Act::none: return;
        case Act::cleanup10: raiseCleanup(10);
        case Act::errorErr: raiseError(ERR_ERR, "Failed to open muimaster.library");
        case Act::errorCodeAlone: raiseError(ERR_MEM);
        // resetRecord() has set errorCode to 0 beforehand, so the run catches an exception while
        // no code is set; the expected outcome is no report line and result 0.
        case Act::noCode: throw cException{};  // no code recorded
        case Act::badAlloc: throw std::bad_alloc{};
        // The volatile pointer keeps the compiler from dropping the unused new and delete pair.
        // Deleting the null afterwards does nothing.
        case Act::nothrowNewFails: {
            // More than any allocator gives; the stage goes on with the null.
            void* volatile none = ::operator new(static_cast<std::size_t>(1) << 62, std::nothrow);
            ::operator delete(none);
            return;
        }
    }
}

// The stages' record: which ran, in order, and what each is told to do.
std::vector<std::string> calls;
// The first five entries are read through stage(); the last is read directly by the ends, which
// log three calls rather than one.
Act plan[6];  // startServices, prepare, buildWindow, eventLoop, closeWindow, endServices
bool stateSetBeforePrepare = false;  // the preparation found a handle or text set
// resetRecord() leaves this and the next variable alone; they hold whatever the latest first stage
// saw.
std::int32_t countSeenAtStart = -99;
char** vectorSeenAtStart = nullptr;

// The call is logged before the act, so a stage that raises still appears in the record as its
// last entry before the ends.
void stage(int index, const char* name) {
    calls.emplace_back(name);
    act(plan[index]);
}

// The members are listed by hand: one added to RunState goes unnoticed by the preparation check
// until it is added here too.
bool absent(const RunState& s) {
    for (const char* c : s.videoChoices)
        if (c != nullptr) return false;
    for (const char* c : s.audioChoices)
        if (c != nullptr) return false;
    return s.window == nullptr && s.sourceField == nullptr && s.outputField == nullptr && s.videoGroup == nullptr &&
           s.audioGroup == nullptr && s.progressSlider == nullptr && s.encodeButton == nullptr &&
           s.abortButton == nullptr && s.changedItem == nullptr && !s.commandHead && !s.outputOption &&
           !s.sourcePath && !s.outputPart && !s.videoOption && !s.audioOption && !s.commandLine;
}

// The initialisers are matched to the stages by position, in the order given at plan. The lambdas
// capture nothing, so all they learn or decide passes through the variables above.
const RunStages testStages = {
    [] {
        // Both globals are copied before stage() runs, because stage() may leave by an exception.
        countSeenAtStart = argumentCount;
        vectorSeenAtStart = argumentVector;
        stage(0, "start");
    },
    [](RunState& s) {
        if (!absent(s)) stateSetBeforePrepare = true;
        stage(1, "prepare");
    },
    [](RunState&) { stage(2, "window"); },
    [](RunState&) { stage(3, "loop"); },
    [](RunState&) { stage(4, "close"); },
    [] {
        // Three service ends, each writing a line; the plan's act comes
        // after the second, so the third is skipped when it raises.
        calls.emplace_back("end 1");
        // Only the first end prints. That is enough to show in the captured output whether the
        // report line came before the ends.
        std::printf("end 1\n");
        std::fflush(stdout);
        calls.emplace_back("end 2");
        act(plan[5]);
        calls.emplace_back("end 3");
    },
};

// The error globals outlive a run, so without this a text left by one case could show up in the
// report line of the next.
void resetRecord() {
    calls.clear();
    for (Act& a : plan) a = Act::none;
    errorCode = 0;
    errorInfo = {};
    stateSetBeforePrepare = false;
}

// One row of the run table: "how" goes to the failing stage and "endHow" to the ends, so a row can
// raise in both. With failingStage -1, "how" is not used.
struct RunCase {
    const char* what;
    int failingStage;  // -1: none
    Act how;
    Act endHow;
    std::vector<std::string> calls;
    const char* output;
    std::int32_t result;
};

// This must stay above runCases: both are built at program start in the order they are defined,
// and body() reads this vector while the table is being built.
const std::vector<std::string> allEnds = {"end 1", "end 2", "end 3"};

// Appends the ends to the stages that ran: body({"start"}) gives start, end 1, end 2, end 3. Rows
// whose ends raise pass {"end 1", "end 2"} instead.
std::vector<std::string> body(std::vector<std::string> ran, const std::vector<std::string>& ends = allEnds) {
    ran.insert(ran.end(), ends.begin(), ends.end());
    return ran;
}

// The report adds the quoted code and the final full stop to the raised text, and it comes out
// before the first end runs.
const char* const errLine = "EXCEPTION: \" ERR\"; Failed to open muimaster.library.\nend 1\n";

// The rows fix these rules: a clean-up request prints nothing and its value becomes the result; an
// error in a stage is reported and gives 0; an error in the ends is not reported, yet it replaces
// an earlier request's 10 with 0. The ends run after every outcome of the stages.
const RunCase runCases[] = {
    {"normal end", -1, Act::none, Act::none, body({"start", "prepare", "window", "loop", "close"}), "end 1\n", 0},
    {"clean-up request at the start of the services", 0, Act::cleanup10, Act::none, body({"start"}), "end 1\n", 10},
    {"clean-up request in the loop", 3, Act::cleanup10, Act::none, body({"start", "prepare", "window", "loop"}),
     "end 1\n", 10},
    {"error at the start of the services", 0, Act::errorErr, Act::none, body({"start"}), errLine, 0},
    {"error in the preparation", 1, Act::errorErr, Act::none, body({"start", "prepare"}), errLine, 0},
    {"error building the window", 2, Act::errorErr, Act::none, body({"start", "prepare", "window"}), errLine, 0},
    {"error in the loop", 3, Act::errorErr, Act::none, body({"start", "prepare", "window", "loop"}), errLine, 0},
    {"error closing the window", 4, Act::errorErr, Act::none,
     body({"start", "prepare", "window", "loop", "close"}), errLine, 0},
    {"code alone keeps no earlier text", 3, Act::errorCodeAlone, Act::none,
     body({"start", "prepare", "window", "loop"}), "EXCEPTION: \" MEM\".\nend 1\n", 0},
    {"bad_alloc from outside new is the memory error", 2, Act::badAlloc, Act::none,
     body({"start", "prepare", "window"}), "EXCEPTION: \" MEM\".\nend 1\n", 0},
    {"an error with no code recorded", 2, Act::noCode, Act::none, body({"start", "prepare", "window"}), "end 1\n",
     0},
    {"error in the ends after a clean-up request", 0, Act::cleanup10, Act::errorErr,
     body({"start"}, {"end 1", "end 2"}), "end 1\n", 0},
    {"memory error in the ends after a clean-up request", 0, Act::cleanup10, Act::errorCodeAlone,
     body({"start"}, {"end 1", "end 2"}), "end 1\n", 0},
    {"error in the ends after a normal end", -1, Act::none, Act::errorErr,
     body({"start", "prepare", "window", "loop", "close"}, {"end 1", "end 2"}), "end 1\n", 0},
    {"error in the ends after an error in the body", 3, Act::errorErr, Act::errorCodeAlone,
     body({"start", "prepare", "window", "loop"}, {"end 1", "end 2"}), errLine, 0},
    {"clean-up request in the ends", -1, Act::none, Act::cleanup10,
     body({"start", "prepare", "window", "loop", "close"}, {"end 1", "end 2"}), "end 1\n", 10},
};

TEST(Run, StagesGuardsReportLineAndResult) {
    for (const RunCase& c : runCases) {
        SCOPED_TRACE(c.what);
        resetRecord();
        // The table's failing stages go from 0 to 4, so this never touches the entry for the ends,
        // which is set separately.
        if (c.failingStage >= 0) plan[c.failingStage] = c.how;
        plan[5] = c.endHow;
        char name[] = "quillvex";
        char* argv[] = {name, nullptr};
        testing::internal::CaptureStdout();
        std::int32_t result = runProgram(1, argv, testStages);
        // Fetching the output also ends the capture, so it comes before the other checks, whose
        // failure messages would otherwise be captured too.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(stateSetBeforePrepare);
    }
}

TEST(Run, StoresTheArgumentGlobalsBeforeTheFirstStage) {
    resetRecord();
    // Neither preset equals what is passed below, so values left in the globals cannot satisfy the
    // checks.
    argumentCount = -5;
    argumentVector = nullptr;
    char name[] = "/usr/bin/quillvex";
    char arg[] = "ignored";
    char* argv[] = {name, arg, nullptr};
    testing::internal::CaptureStdout();
    runProgram(2, argv, testStages);
    // The text is not needed, but the call is: it ends the capture.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(countSeenAtStart, 2);
    // Compares the pointers themselves: the global must refer to the caller's vector, not to a
    // copy.
    EXPECT_EQ(vectorSeenAtStart, argv);
}

// ---- the process start

struct StartCase {
    const char* what;
    std::vector<std::string> missing;
    int argc;
    std::vector<std::string> requesters;
    bool replied;
};

// An argument count of 0 marks a start from Workbench. Its message is replied whether or not the
// requester could be shown, and the requester itself depends on intuition.library.
const StartCase startCases[] = {
    {"ixemul.library missing: the requester", {"ixemul.library"}, 1,
     {"startup message|Need at least version 50 of ixemul.library.|Abort"}, false},
    {"intuition.library missing too: no requester", {"ixemul.library", "intuition.library"}, 1, {}, false},
    {"from Workbench: the message is replied", {"ixemul.library"}, 0,
     {"startup message|Need at least version 50 of ixemul.library.|Abort"}, true},
    {"from Workbench without intuition.library", {"ixemul.library", "intuition.library"}, 0, {}, true},
};

TEST(ProcessStart, WithoutTheRuntimeShowsTheRequesterAndEndsWith20) {
    for (const StartCase& c : startCases) {
        SCOPED_TRACE(c.what);
        resetRecord();
        RecordingHost host;
        host.missingLibraries.insert(c.missing.begin(), c.missing.end());
        char name[] = "quillvex";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(processStart(c.argc, c.argc == 0 ? nullptr : argv, testStages), 20);
        EXPECT_EQ(host.requesters, c.requesters);
        EXPECT_EQ(host.workbenchMessageReplied, c.replied);
        EXPECT_TRUE(calls.empty()) << "the run began";
        // Whatever was opened is closed again.
        int open = 0;
        // Openings count up and closings count down, so a library opened and left open gives a sum
        // above 0. Other entries do not count.
        for (const std::string& entry : host.openingsAndClosings()) {
            if (entry.rfind("open ", 0) == 0) ++open;
            if (entry.rfind("close ", 0) == 0) --open;
        }
        EXPECT_EQ(open, 0);
    }
}

TEST(ProcessStart, WithTheRuntimeRunsTheProgramAndPassesItsResult) {
    resetRecord();
    RecordingHost host;
    // A request for 10 at the first stage gives a result that differs from both a normal end's 0
    // and the 20 of a missing runtime.
    plan[0] = Act::cleanup10;
    char name[] = "quillvex";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(processStart(1, argv, testStages), 10);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(host.requesters.empty());
    EXPECT_EQ(calls, body({"start"}));
    // The runtime library is the only thing the process start itself opens here, and it is closed
    // although the run was cut short.
    EXPECT_EQ(host.openingsAndClosings(),
              (std::vector<std::string>{"open ixemul.library 50", "close ixemul.library"}));
}

// A null from an allocation that asks for one on failure is no error: the
// run ends normally, without a report line.
TEST(ProcessStart, ANothrowNewThatFailsIsNoError) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer ends the process on an allocation this large unless told otherwise";
#endif
    resetRecord();
    RecordingHost host;
    // The failing allocation sits in the loop, so a "close" entry in the record shows that the run
    // went on after it.
    plan[3] = Act::nothrowNewFails;
    char name[] = "quillvex";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(processStart(1, argv, testStages), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "end 1\n");
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(calls, body({"start", "prepare", "window", "loop", "close"}));
}

}  // namespace
