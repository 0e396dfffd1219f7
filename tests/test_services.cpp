/*
 * Runs the platform services' numbered starts and ends against a recording host and checks, from
 * its log, what was opened, made and given back, and in which order. The services, the error and
 * the argument globals are shared by all tests, so a test resets them, creates a host, sets that
 * host up and only then runs the starts. Direct tests call the starts and ends themselves; the
 * failure tests go through runProgram() with empty middle stages, so that an error turns into a
 * report line and a result while the ends still run. Expected logs are derived from one list of
 * normal openings, with the closings in reverse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "error.h"
#include "gui.h"
#include "host.h"
#include "recording_host.h"
#include "run.h"
#include "services.h"

namespace {

// These are writable arrays rather than literals because the argument vector is a char**. Tests
// that pass a count of 1 use the same vector and simply leave the second entry uncounted.
char programName[] = "/home/user/quillvex";
char firstArgument[] = "in.avi";
char* shellArguments[] = {programName, firstArgument, nullptr};

// Comparing the log with startsUpTo(4), which is 1, 2, 3, 4, checks at once that no start was
// skipped, repeated or run after the last one.
std::vector<int> startsUpTo(int last) {
    std::vector<int> starts;
    for (int i = 1; i <= last; ++i) starts.push_back(i);
    return starts;
}

// The log entries after "end N", up to the next end, for every end that ran.
std::map<int, std::vector<std::string>> endActions(const RecordingHost& host) {
    std::map<int, std::vector<std::string>> actions;
    int end = 0;
    // Entries logged before the first end belong to the starts and are skipped while "end" is
    // still 0. For example "end 7", "close cybergraphics.library", "end 8" gives one action under
    // 7 and none under 8.
    for (const std::string& entry : host.log) {
        if (entry.rfind("end ", 0) == 0) {
            end = std::stoi(entry.substr(4));
            // Indexing alone creates an empty entry, so an end that releases nothing still counts;
            // the checks for 15 ends depend on it.
            actions[end];
        } else if (end != 0) {
            actions[end].push_back(entry);
        }
    }
    return actions;
}

// The map is ordered by key, so the numbers come out ascending, as the expected lists are written.
std::vector<int> endsThatReleased(const RecordingHost& host) {
    std::vector<int> ends;
    for (const auto& [end, actions] : endActions(host))
        if (!actions.empty()) ends.push_back(end);
    return ends;
}

// Everything that an end gives back is absent again.
void expectReleasedState() {
    // Equal allocation and release counts would not reveal a pointer still kept to something
    // already released, so each one is checked for null here.
    const PlatformServices& s = services;
    for (cLibrary* base : {s.dosBase, s.graphicsBase, s.cyberGraphicsBase, s.intuitionBase, s.muimasterBase,
                           s.commoditiesBase, s.iconBase})
        EXPECT_EQ(base, nullptr);
    EXPECT_EQ(s.timerHandle, nullptr);
    EXPECT_EQ(s.argumentString, nullptr);
    EXPECT_EQ(s.argumentCopy, nullptr);
    EXPECT_EQ(s.dirCachedText, nullptr);
    EXPECT_EQ(s.lastDiskName, nullptr);
    EXPECT_EQ(s.mergeSortCompare, nullptr);
    EXPECT_EQ(s.compareMegaNodes, nullptr);
    EXPECT_EQ(s.guiNotify, nullptr);
    EXPECT_EQ(s.guiListEntries, nullptr);
    EXPECT_EQ(s.guiListSort, nullptr);
    EXPECT_EQ(s.recurseFile, nullptr);
    EXPECT_EQ(s.recurseDir, nullptr);
    EXPECT_EQ(s.recurseDirFailure, nullptr);
    EXPECT_EQ(s.recurseDirAbort, nullptr);
    EXPECT_EQ(cAppHost, nullptr);
    EXPECT_EQ(guiAppClient, nullptr);
}

TEST(PlatformServices, NormalRunOpensEverythingAndEndsReleaseItOnceInEndOrder) {
    resetPlatformState();
    RecordingHost host;
    host.line = "in.avi\n";
    argumentCount = 2;
    argumentVector = shellArguments;

    startPlatformServices();
    EXPECT_EQ(errorCode, 0);
    // A complete start sequence has 44 steps; the failure tables below use the same numbering.
    EXPECT_EQ(host.startsRun(), startsUpTo(44));

    const PlatformServices& s = services;
    EXPECT_STREQ(s.platformName, "MorphOS");
    EXPECT_FALSE(s.isAros);
    EXPECT_EQ(s.workbenchStartMessage, nullptr);
    ASSERT_NE(cAppHost, nullptr);
    ASSERT_NE(guiAppClient, nullptr);
    EXPECT_FALSE(guiAppClient->isBuilt());
    EXPECT_EQ(guiAppClient->queuedReports(), 0u);
    EXPECT_FALSE(cAppHost->isBuilt());
    EXPECT_FALSE(cAppHost->title().has_value());
    // The three objects have different types; casting them to const void* lets one list hold them.
    for (const void* made : {static_cast<const void*>(s.mergeSortCompare), static_cast<const void*>(s.guiListSort),
                             static_cast<const void*>(s.recurseDirAbort)})
        EXPECT_NE(made, nullptr);
    EXPECT_EQ(s.dirCachedText, nullptr);
    EXPECT_EQ(s.lastDiskName, nullptr);

    using P = RecordingHost;
    // This list must be built before the ends run, because it reads the addresses from the
    // services, and the ends set those pointers to null. "end 4" stands alone: it is logged but
    // releases nothing.
    const std::vector<std::string> expectedEnds = {
        "end 1", "release " + P::pointer(guiAppClient), "close icon.library", "close commodities.library",
        "end 2", "close muimaster.library",
        "end 3", "close intuition.library",
        "end 4",
        "end 5", "release " + P::pointer(s.recurseDirAbort), "release " + P::pointer(s.recurseDirFailure),
                 "release " + P::pointer(s.recurseDir), "release " + P::pointer(s.recurseFile),
        "end 6", "release " + P::pointer(cAppHost),
        "end 7", "close cybergraphics.library",
        "end 8", "close graphics.library",
        "end 9", "release " + P::pointer(s.argumentCopy),
        "end 10", "close timer.device",
        "end 11", "release " + P::pointer(s.argumentString),
        "end 12", "close dos.library",
        "end 13", "release " + P::pointer(s.guiListSort), "release " + P::pointer(s.guiListEntries),
                  "release " + P::pointer(s.guiNotify),
        "end 14", "release " + P::pointer(s.compareMegaNodes),
        "end 15", "release " + P::pointer(s.mergeSortCompare),
    };
    // Marks where the starts' entries stop, so that only what the ends log is compared below.
    const std::size_t endsBegin = host.log.size();

    endPlatformServices();
    EXPECT_EQ(errorCode, 0);

    // The closings are the exact reverse of the openings, so nothing is closed before something
    // that was opened after it.
    EXPECT_EQ(host.openingsAndClosings(), (std::vector<std::string>{
                                              "open dos.library 39",
                                              "open timer.device 1",
                                              "open graphics.library 39",
                                              "open cybergraphics.library 0",
                                              "open intuition.library 39",
                                              "open muimaster.library 20",
                                              "open commodities.library 0",
                                              "open icon.library 0",
                                              "close icon.library",
                                              "close commodities.library",
                                              "close muimaster.library",
                                              "close intuition.library",
                                              "close cybergraphics.library",
                                              "close graphics.library",
                                              "close timer.device",
                                              "close dos.library",
                                          }));
    // The whole tail is compared, not just searched, so a second release or an extra closing would
    // fail as well.
    EXPECT_EQ(std::vector<std::string>(host.log.begin() + static_cast<std::ptrdiff_t>(endsBegin), host.log.end()),
              expectedEnds);
    EXPECT_EQ(host.allocations, host.releases);
    expectReleasedState();
}

TEST(PlatformServices, BuildingTheApplicationBuildsTheRegisteredClient) {
    resetPlatformState();
    RecordingHost host;
    argumentCount = 2;
    argumentVector = shellArguments;
    startPlatformServices();

    cAppHost->initTitle("quillvex");
    cAppHost->build();
    // The client is never built directly here: the call on cAppHost has to reach it. After the
    // starts alone it is still unbuilt, as the normal run checks.
    EXPECT_TRUE(guiAppClient->isBuilt());

    endPlatformServices();
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(guiAppClient, nullptr);
}

// Every end leaves the current error as it found it, whatever it is.
TEST(PlatformServices, EndsLeaveTheCurrentErrorAsTheyFoundIt) {
    // The three states differ in kind: an error with a text, a clean-up request with a value but
    // no text, and no error at all with a text left over.
    const struct {
        std::int32_t code;
        ErrorInfo info;
    } errors[] = {
        {0x46494C45, {"cFile(); open", 0}},
        {ERR_CLEANUP, {nullptr, 10}},
        {0, {"an older text", 0}},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.code);
        resetPlatformState();
        RecordingHost host;
        argumentCount = 1;
        argumentVector = shellArguments;
        startPlatformServices();
        // The error is set after the starts, so that whatever differs afterwards was changed by
        // the ends.
        errorCode = e.code;
        errorInfo = e.info;
        endPlatformServices();
        EXPECT_EQ(errorCode, e.code);
        // EXPECT_STREQ compares contents and takes two nulls as equal, which the clean-up row
        // needs.
        EXPECT_STREQ(errorInfo.text, e.info.text);
        EXPECT_EQ(errorInfo.value, e.info.value);
        expectReleasedState();
    }
}

TEST(PlatformServices, AnErrorRaisedByAnEndLeavesTheSequence) {
    resetPlatformState();
    RecordingHost host;
    // The host logs this closing and then raises, which is why it is the last entry of the log
    // below.
    host.closeRaises = "intuition.library";
    argumentCount = 1;
    argumentVector = shellArguments;
    startPlatformServices();

    EXPECT_THROW(endPlatformServices(), cException);
    EXPECT_EQ(errorCode, ERR_BUG);
    EXPECT_STREQ(errorInfo.text, "RecordingHost; closeLibrary(); refused");
    EXPECT_EQ(host.log.back(), "close intuition.library");
    // The map's last key is the highest end reached. Closing intuition.library belongs to end 3,
    // so ends 4 to 15 have not run, and dos.library, closed by end 12, is still open.
    EXPECT_EQ(endActions(host).rbegin()->first, 3);
    EXPECT_NE(services.dosBase, nullptr);

    // The ends that did not run release the rest, so that nothing the
    // starts obtained outlives the test.
    host.closeRaises = nullptr;
    // The second call starts again from the first end. Ends 1 and 2 have already given back their
    // share, and the equal counts below show that no object was released twice.
    endPlatformServices();
    EXPECT_EQ(host.allocations, host.releases);
}

// ---- failed starts, each through the whole run

void noStage(RunState&) {}

// With nothing between them, whatever the log, the output and the result show comes from the
// starts, the ends and the run's own handling of errors.
const RunStages servicesOnly = {startPlatformServices, noStage, noStage, noStage, noStage, endPlatformServices};

// The order matters: the failure rows take the first few entries as what had been opened before
// the failure. It must also stay above failedStarts, whose initialisers read it at program start.
const std::vector<std::string> normalOpenings = {
    "open dos.library 39",          "open timer.device 1",     "open graphics.library 39",
    "open cybergraphics.library 0", "open intuition.library 39", "open muimaster.library 20",
    "open commodities.library 0",   "open icon.library 0",
};

// firstOpenings(2, {"refuse graphics.library 39"}) gives the dos.library and timer.device openings
// followed by the refusal. The count must not exceed the eight normal openings.
std::vector<std::string> firstOpenings(std::size_t count, std::vector<std::string> then = {}) {
    std::vector<std::string> out(normalOpenings.begin(), normalOpenings.begin() + static_cast<std::ptrdiff_t>(count));
    out.insert(out.end(), then.begin(), then.end());
    return out;
}

// The closings that must follow the given openings: each opened thing once,
// in the reverse of the opening order (which is the end order).
std::vector<std::string> withClosings(std::vector<std::string> openings) {
    // The result is a separate copy, because appending to the vector being walked could invalidate
    // the iterators.
    std::vector<std::string> out = openings;
    for (auto it = openings.rbegin(); it != openings.rend(); ++it) {
        // A refused opening has nothing to close. So open dos.library, refuse timer.device, open
        // graphics.library is followed only by close graphics.library and close dos.library.
        if (it->rfind("open ", 0) != 0) continue;
        std::string name = it->substr(5);
        // Cutting at the last space drops the version: "open dos.library 39" becomes "close
        // dos.library".
        out.push_back("close " + name.substr(0, name.rfind(' ')));
    }
    return out;
}

const char timerText[] = "pTime; CurrentTime(); unable to open the timer.device";
const char muiText[] = "Failed to open muimaster.library";
const char earlierText[] = "cPath(); ExportPath(); path is invalid";

// One failed start and everything it must lead to. The error code, text and value are those still
// set after the ends have run, since the ends leave the current error alone.
struct FailedStart {
    const char* what;
    // Called once the host exists and before the run, so a row can change the host in any way, as
    // the timer row does with its own lambda.
    std::function<void(RecordingHost&)> setUp;
    const char* earlierInfo;  // errorInfo's text before the run
    // The failing start is itself logged, so this is its own number, not that of the last one that
    // succeeded.
    int lastStart;
    std::int32_t code;
    const char* infoText;
    std::int32_t infoValue;
    std::vector<std::string> openings;  // up to the failure; the closings follow from them
    // Lists only the ends with something to give back; all 15 are still expected to run.
    std::vector<int> releasingEnds;
    const char* output;
    std::int32_t result;
};

// The returned lambda keeps only the pointer, so the name has to outlive it; the string literals
// passed in the table do.
auto missing(const char* name) {
    return [name](RecordingHost& h) { h.missingLibraries.insert(name); };
}
auto version(const char* name, int v) {
    return [name, v](RecordingHost& h) { h.libraryVersions[name] = v; };
}
// The number is that of a start, not of an allocation; failures at one given allocation are tested
// separately below.
auto noMemoryAt(int start) {
    return [start](RecordingHost& h) { h.memoryFailsAtStart.insert(start); };
}

// Refused dos, graphics, cybergraphics and intuition libraries end the run silently with 10, while
// a missing timer, an old muimaster.library or lack of memory is reported and gives 0. The
// releasing ends mirror how far the starts got: failing at 4 leaves nothing to release, at 6 only
// end 15, at 8 ends 14 and 15. The timer row differs: its refusal is noticed only at start 21,
// after graphics.library was opened, so end 8 releases something and end 10 does not.
const FailedStart failedStarts[] = {
    {"dos.library missing", missing("dos.library"), nullptr, 12, ERR_CLEANUP, nullptr, 10,
     {"refuse dos.library 39"}, {13, 14, 15}, "", 10},
    {"graphics.library older than 39", version("graphics.library", 38), nullptr, 20, ERR_CLEANUP, nullptr, 10,
     firstOpenings(2, {"refuse graphics.library 39"}), {9, 10, 11, 12, 13, 14, 15}, "", 10},
    {"graphics.library missing", missing("graphics.library"), nullptr, 20, ERR_CLEANUP, nullptr, 10,
     firstOpenings(2, {"refuse graphics.library 39"}), {9, 10, 11, 12, 13, 14, 15}, "", 10},
    {"cybergraphics.library missing", missing("cybergraphics.library"), nullptr, 24, ERR_CLEANUP, nullptr, 10,
     firstOpenings(3, {"refuse cybergraphics.library 0"}), {8, 9, 10, 11, 12, 13, 14, 15}, "", 10},
    {"intuition.library missing", missing("intuition.library"), nullptr, 37, ERR_CLEANUP, nullptr, 10,
     firstOpenings(4, {"refuse intuition.library 39"}), {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "", 10},
    {"timer.device missing", [](RecordingHost& h) { h.timerMissing = true; }, nullptr, 21, ERR_DEV, timerText, 0,
     {"open dos.library 39", "refuse timer.device 1", "open graphics.library 39"}, {8, 9, 11, 12, 13, 14, 15},
     "EXCEPTION: \" DEV\"; pTime; CurrentTime(); unable to open the timer.device.\n", 0},
    {"muimaster.library older than 20", version("muimaster.library", 19), nullptr, 43, ERR_ERR, muiText, 0,
     firstOpenings(5, {"refuse muimaster.library 20"}), {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     "EXCEPTION: \" ERR\"; Failed to open muimaster.library.\n", 0},
    {"memory at 4", noMemoryAt(4), nullptr, 4, ERR_MEM, nullptr, 0, {}, {}, "EXCEPTION: \" MEM\".\n", 0},
    {"memory at 6", noMemoryAt(6), nullptr, 6, ERR_MEM, nullptr, 0, {}, {15}, "EXCEPTION: \" MEM\".\n", 0},
    {"memory at 8", noMemoryAt(8), nullptr, 8, ERR_MEM, nullptr, 0, {}, {14, 15}, "EXCEPTION: \" MEM\".\n", 0},
    {"memory at 14", noMemoryAt(14), nullptr, 14, ERR_MEM, nullptr, 0, firstOpenings(1), {12, 13, 14, 15},
     "EXCEPTION: \" MEM\".\n", 0},
    {"memory at 19", noMemoryAt(19), nullptr, 19, ERR_MEM, nullptr, 0, firstOpenings(2),
     {10, 11, 12, 13, 14, 15}, "EXCEPTION: \" MEM\".\n", 0},
    {"memory at 27", noMemoryAt(27), nullptr, 27, ERR_MEM, nullptr, 0, firstOpenings(4),
     {7, 8, 9, 10, 11, 12, 13, 14, 15}, "EXCEPTION: \" MEM\".\n", 0},
    {"memory at 33", noMemoryAt(33), nullptr, 33, ERR_MEM, nullptr, 0, firstOpenings(4),
     {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "EXCEPTION: \" MEM\".\n", 0},
    {"memory at 44", noMemoryAt(44), nullptr, 44, ERR_MEM, nullptr, 0, firstOpenings(8),
     {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "EXCEPTION: \" MEM\".\n", 0},
    {"memory at 44 after an earlier error's text", noMemoryAt(44), earlierText, 44, ERR_MEM, earlierText, 0,
     firstOpenings(8), {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     "EXCEPTION: \" MEM\"; cPath(); ExportPath(); path is invalid.\n", 0},
};

TEST(PlatformServices, EachFailedStartEndsTheStartsAndTheEndsReleaseWhatWasObtained) {
    for (const FailedStart& c : failedStarts) {
        SCOPED_TRACE(c.what);
        resetPlatformState();
        // Set after the reset, and null in most rows. The last row shows that a memory error
        // brings no text of its own, so an earlier text is reported with it.
        errorInfo = {c.earlierInfo, 0};
        RecordingHost host;
        host.line = "in.avi\n";
        c.setUp(host);

        testing::internal::CaptureStdout();
        // runProgram() stores the arguments in the globals itself, so they are not set here as in
        // the direct tests.
        std::int32_t result = runProgram(2, shellArguments, servicesOnly);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(result, c.result);

        EXPECT_EQ(host.startsRun(), startsUpTo(c.lastStart));
        EXPECT_EQ(errorCode, c.code);
        EXPECT_STREQ(errorInfo.text, c.infoText);
        EXPECT_EQ(errorInfo.value, c.infoValue);
        EXPECT_EQ(host.openingsAndClosings(), withClosings(c.openings));
        // Every end runs even when the starts stopped early, so each has to cope with a service
        // that was never obtained.
        EXPECT_EQ(endActions(host).size(), 15u);
        EXPECT_EQ(endsThatReleased(host), c.releasingEnds);
        EXPECT_EQ(host.allocations, host.releases);
        expectReleasedState();
    }
}

// Running out of memory at any one allocation of the starts, among them the
// second and later objects of the starts that make several: the run reports
// MEM, and the ends release every object made before, the failed one not
// being kept.
TEST(PlatformServices, MemoryRunningOutAtAnyAllocationLosesNothingMadeBefore) {
    // The start that makes each allocation of a full start, in order.
    const int allocatingStart[] = {4, 6, 8, 8, 8, 14, 19, 27, 33, 33, 33, 33, 44};
    // Here n counts allocations from 1, so its start is at index n - 1. For n = 4 that is start 8,
    // whose second object fails while its first, made just before, must still be released.
    for (std::size_t n = 1; n <= std::size(allocatingStart); ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        resetPlatformState();
        RecordingHost host;
        host.failingAllocation = static_cast<int>(n);

        testing::internal::CaptureStdout();
        std::int32_t result = runProgram(2, shellArguments, servicesOnly);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "EXCEPTION: \" MEM\".\n");
        EXPECT_EQ(result, 0);

        EXPECT_EQ(host.startsRun(), startsUpTo(allocatingStart[n - 1]));
        EXPECT_EQ(errorCode, ERR_MEM);
        EXPECT_EQ(endActions(host).size(), 15u);
        // The failed allocation is not counted: with n = 4, three were made, and the same three
        // must be released.
        EXPECT_EQ(host.allocations, static_cast<int>(n) - 1);
        EXPECT_EQ(host.allocations, host.releases);
        expectReleasedState();
    }
}

// Neither library is tested at the start: without one the run goes on to
// the window, and the ends close only what was opened.
TEST(PlatformServices, WithoutCommoditiesOrIconLibraryTheRunGoesOnToTheWindow) {
    for (const char* name : {"commodities.library", "icon.library"}) {
        SCOPED_TRACE(name);
        RecordingHost host;
        host.missingLibraries.insert(name);
        RunState state;

        EXPECT_NO_THROW(startWithMainWindow(state));
        EXPECT_EQ(errorCode, 0);
        EXPECT_EQ(host.startsRun(), startsUpTo(44));
        EXPECT_NE(guiAppClient, nullptr);
        EXPECT_TRUE(state.window != nullptr && state.window->isOpen());

        // No runProgram() is involved in this test, so the ends have to be called by hand.
        endPlatformServices();
        std::vector<std::string> openings = normalOpenings;
        // Turning the one "open" entry into "refuse" is enough: withClosings() then leaves out the
        // matching closing as well.
        for (std::string& entry : openings)
            if (entry == std::string("open ") + name + " 0") entry = std::string("refuse ") + name + " 0";
        EXPECT_EQ(host.openingsAndClosings(), withClosings(openings));
        EXPECT_EQ(host.allocations, host.releases);
        expectReleasedState();
    }
}

// ---- what the starts keep from the process start

TEST(PlatformServices, ArgumentTextsDropOneFinalLineFeed) {
    // One final line feed is dropped, so "in.avi\n\n" keeps its first. Without an argument line
    // the string stays null, while the copy is an empty text.
    const struct {
        const char* line;
        const char* string;  // null: absent
        const char* copy;
    } cases[] = {
        {"\n", "", ""},
        {"in.avi out.avi", "in.avi out.avi", "in.avi out.avi"},
        {"in.avi\n", "in.avi", "in.avi"},
        {"in.avi\n\n", "in.avi\n", "in.avi\n"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        // The null line needs a text of its own, since it cannot be printed as a string.
        SCOPED_TRACE(c.line ? c.line : "no argument line");
        resetPlatformState();
        RecordingHost host;
        host.line = c.line;
        argumentCount = 2;
        argumentVector = shellArguments;
        startPlatformServices();
        if (c.string == nullptr) {
            EXPECT_EQ(services.argumentString, nullptr);
        } else {
            EXPECT_STREQ(services.argumentString, c.string);
        }
        EXPECT_STREQ(services.argumentCopy, c.copy);
        endPlatformServices();
        EXPECT_EQ(host.allocations, host.releases);
    }
}

TEST(PlatformServices, OnlyAWorkbenchStartKeepsTheStartMessage) {
    char* workbenchMessage[] = {nullptr};
    // The count alone decides: with 0 the argument vector is taken as the start message and kept
    // as that same pointer; with 2 the message stays null.
    for (int count : {0, 2}) {
        SCOPED_TRACE(count);
        resetPlatformState();
        RecordingHost host;
        argumentCount = count;
        argumentVector = count == 0 ? workbenchMessage : shellArguments;
        startPlatformServices();
        EXPECT_EQ(services.workbenchStartMessage, count == 0 ? workbenchMessage : nullptr);
        endPlatformServices();
    }
}

// ---- the time

TEST(CurrentTime, CountsWholeSecondsSince2000AndSeedsTheCounters) {
    // The result is the host's seconds less 946684800, so 1767225600 gives 820540800. Microseconds
    // are dropped, which leaves one microsecond before 2000 at -1, and the last row needs more
    // than 32 bits.
    const struct {
        SystemTime now;
        std::int64_t expected;
    } cases[] = {
        {{946684800, 0}, 0},
        {{946684799, 999999}, -1},
        {{1767225600, 500000}, 820540800},
        {{946684800 + 5000000000, 0}, 5000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        resetPlatformState();
        RecordingHost host;
        // The time must be set before the starts run, because they seed the two counters from it.
        host.time = c.now;
        argumentCount = 1;
        argumentVector = shellArguments;
        startPlatformServices();
        EXPECT_EQ(CurrentTime(), c.expected);
        // The counters keep only the low 32 bits: -1 becomes 4294967295, and 5000000000 becomes
        // 705032704.
        EXPECT_EQ(services.uniquePathCounter, static_cast<std::uint32_t>(c.expected));
        EXPECT_EQ(services.uniqueNameCounter, static_cast<std::uint32_t>(c.expected));
        endPlatformServices();
    }
}

TEST(CurrentTime, RaisesDevWithoutTheTimer) {
    resetPlatformState();
    RecordingHost host;
    // No start has run after the reset, so there is no timer handle. The code and text are the
    // same as when the starts themselves fail for want of the timer.
    EXPECT_THROW(CurrentTime(), cException);
    EXPECT_EQ(errorCode, ERR_DEV);
    EXPECT_STREQ(errorInfo.text, timerText);
}

}  // namespace
