// The benchmark figures. Each figure sets the program's road against a
// baseline measured in the same invocation, the two interleaved run by run
// (after one unmeasured run of each), and prints the medians and their ratio.
// Nothing here fails because something is slow.
//
//   bench-figures startup LABEL PROGRAM TWIN EMPTY RUNS
//       instructions (valgrind's callgrind), wall time and peak RSS of
//       PROGRAM against TWIN, each a process started and waited for, with
//       EMPTY measured in the same turns and shown beside them
//   bench-figures encode CLIP STAMP-ENCODER RUNS
//       one "Encode" through the front end against sh -c of the same command
//       line, with the real encoder behind STAMP-ENCODER as "mencoder"
//   bench-figures reports COUNT RUNS
//       COUNT value changes of the real slider, queued by its signal and
//       handed over to the event loop, against a bare slider's signal to a
//       slot that counts them
#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encoder.h"
#include "error.h"
#include "gui.h"
#include "host.h"
#include "loop.h"
#include "services.h"
#include "window.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t half = values.size() / 2;
    return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double monotonicNs() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Standard output and error go to /dev/null while the children write, and
// come back for the figures.
class Quiet {
public:
    Quiet() {
        std::fflush(nullptr);
        out_ = ::dup(1);
        err_ = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(null);
    }
    ~Quiet() {
        std::fflush(nullptr);
        ::dup2(out_, 1);
        ::dup2(err_, 2);
        ::close(out_);
        ::close(err_);
    }

private:
    int out_, err_;
};

// A directory of its own under /tmp; the caller removes it.
std::optional<std::filesystem::path> makeScratchDir() {
    char pattern[] = "/tmp/quillvex-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return std::nullopt;
    return std::filesystem::path(pattern);
}

// ---- start-up

struct ProcessSample {
    double wallMs;
    double peakRssKiB;
};

// Runs ARGS, the program looked up on PATH, with its output thrown away, and
// waits for it (wait4's resource usage).
std::optional<ProcessSample> runProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Clock::time_point start = Clock::now();
    int failed = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (failed != 0) {
        std::printf("  (%s could not be started; run left out)\n", argv[0]);
        return std::nullopt;
    }
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    double wall = msSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("  (%s ended with status %d; run left out)\n", args.back().c_str(), status);
        return std::nullopt;
    }
    return ProcessSample{wall, static_cast<double>(usage.ru_maxrss)};
}

// The instructions PROGRAM runs from its start to its end, counted by
// valgrind's callgrind (the total of its out file).
std::optional<double> countInstructions(const char* program, const std::filesystem::path& outFile) {
    if (!runProcess({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + outFile.string(), program}))
        return std::nullopt;
    std::ifstream in(outFile);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0) return std::strtod(line.c_str() + 7, nullptr);
    return std::nullopt;
}

// How far the runs lie apart: the largest less the smallest, of the median.
double spread(const std::vector<double>& values) {
    if (values.empty()) return 0;
    auto [low, high] = std::minmax_element(values.begin(), values.end());
    double middle = median(values);
    return middle > 0 ? (*high - *low) / middle : 0;
}

// PROGRAM against TWIN, the same window written directly in Qt, with EMPTY,
// an empty window, beside them as the floor; each ends after its window's
// first painted frame. Wall time and peak RSS come from RUNS interleaved runs
// of each; the instructions, which hardly move from run to run, from a few
// interleaved runs under callgrind.
int startup(const char* label, const char* program, const char* twin, const char* empty, int runs) {
    const char* programs[3] = {program, twin, empty};
    struct Measure {
        const char* name;
        const char* unit;
        double scale;
        int precision;
        double goal;
        std::vector<double> values[3];
    };
    Measure measures[3] = {{"instructions", "M", 1e-6, 3, 1.03, {}},
                           {"wall", "ms", 1, 1, 1.05, {}},
                           {"peak RSS", "MiB", 1.0 / 1024, 1, 1.02, {}}};
    constexpr double steadyWithin = 0.02;
    Measure& instructions = measures[0];
    Measure& wall = measures[1];
    Measure& rss = measures[2];

    for (const char* each : programs) runProcess({each});
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < 3; ++p) {
            if (auto sample = runProcess({programs[p]})) {
                wall.values[p].push_back(sample->wallMs);
                rss.values[p].push_back(sample->peakRssKiB);
            }
        }
    }
    int counted = std::min(runs, 3);
    std::optional<std::filesystem::path> dir = makeScratchDir();
    if (!dir) return 1;
    for (int i = 0; i < counted; ++i) {
        for (int p = 0; p < 3; ++p) {
            if (auto count = countInstructions(programs[p], *dir / "callgrind.out"))
                instructions.values[p].push_back(*count);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(*dir, ignored);

    std::printf("start-up, %s: medians of %zu and %zu runs (wall, peak RSS), %zu and %zu under callgrind\n", label,
                wall.values[0].size(), wall.values[1].size(), instructions.values[0].size(),
                instructions.values[1].size());
    std::printf("  %-12s %8s     %8s     %7s %-15s %-12s %7s  %s\n", "", "program", "twin", "ratio", "  goal",
                "empty window", "ratio", "runs apart");
    for (Measure& m : measures) {
        double a = median(m.values[0]), b = median(m.values[1]), c = median(m.values[2]);
        double ratio = b > 0 ? a / b : 0;
        const char* verdict = a > 0 && b > 0 ? (ratio <= m.goal ? "met" : "NOT met") : "none";
        double apart = std::max(spread(m.values[0]), spread(m.values[1]));
        std::printf("  %-12s %8.*f %-3s %8.*f %-3s %7.3f   %4.2f %-7s %8.*f %-3s %7.3f  %5.2f %%%s\n", m.name,
                    m.precision, a * m.scale, m.unit, m.precision, b * m.scale, m.unit, ratio, m.goal, verdict,
                    m.precision, c * m.scale, m.unit, c > 0 ? a / c : 0, apart * 100,
                    apart <= steadyWithin ? ", steady" : "");
    }
    std::printf("  (runs apart: the largest run less the smallest, of the median, the wider of program and\n"
                "  twin; a figure whose runs lie within %.0f %% of each other is steady)\n",
                steadyWithin * 100);
    return 0;
}

// ---- the program's window, in this process

char programName[] = "quillvex";
char* programArguments[] = {programName, nullptr};

bool startProgram(RunState& state) {
    systemHost = &linuxHost();
    argumentCount = 1;
    argumentVector = programArguments;
    try {
        startPlatformServices();
        prepareEncoderCommand(state);
        buildMainWindow(state);
        return true;
    } catch (...) {
        noteCaughtException();
        reportUncaughtException();
        return false;
    }
}

// Lets the toolkit process what is pending (showing, painting), unmeasured.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void pressReturnIn(cGuiPathString* field, const std::string& text) {
    field->lineEdit()->setText(QString::fromStdString(text));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

// ---- encode

std::optional<double> lastStamp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    if (last.empty()) return std::nullopt;
    return std::strtod(last.c_str(), nullptr);
}

int encode(const char* clip, const char* stampEncoder, int runs) {
    std::optional<std::filesystem::path> scratch = makeScratchDir();
    if (!scratch) return 1;
    const std::filesystem::path& dir = *scratch;
    std::filesystem::create_symlink(std::filesystem::absolute(stampEncoder), dir / "mencoder");
    std::filesystem::path stamps = dir / "stamps", output = dir / "out.avi";
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (dir.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    ::setenv("BENCH_STAMP_FILE", stamps.c_str(), 1);

    RunState state;
    if (!startProgram(state)) return 1;
    // The fields are acknowledged as a user would; the loop takes them up.
    pressReturnIn(state.sourceField, clip);
    pressReturnIn(state.outputField, output.string());
    QWidget* window = state.window->widget();
    window->close();
    runEventLoop(state);
    settle();

    std::vector<double> wallA, wallB, startA, startB;
    int failures = 0;
    auto frontEnd = [&](bool keep) {
        std::filesystem::remove(output);
        double before = monotonicNs();
        Clock::time_point start = Clock::now();
        state.encodeButton->button()->click();
        window->close();
        runEventLoop(state);
        double wall = msSince(start);
        std::optional<double> stamp = lastStamp(stamps);
        if (!std::filesystem::exists(output) || !stamp) ++failures;
        if (keep) {
            wallA.push_back(wall);
            if (stamp) startA.push_back((*stamp - before) / 1e6);
        }
        settle();
    };
    auto shell = [&](bool keep) {
        std::filesystem::remove(output);
        const std::string& line = *state.commandLine;
        char* args[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()), nullptr};
        pid_t pid = 0;
        double before = monotonicNs();
        Clock::time_point start = Clock::now();
        int status = 0;
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, args, environ) == 0) ::waitpid(pid, &status, 0);
        double wall = msSince(start);
        std::optional<double> stamp = lastStamp(stamps);
        if (!std::filesystem::exists(output) || !stamp) ++failures;
        if (keep) {
            wallB.push_back(wall);
            if (stamp) startB.push_back((*stamp - before) / 1e6);
        }
    };
    {
        Quiet quiet;  // the encoder's messages
        frontEnd(false);
        shell(false);
        for (int i = 0; i < runs; ++i) {
            frontEnd(true);
            shell(true);
        }
    }
    std::printf("encode: one \"Encode\" (DivX and MP3) of a 2-second clip with %s (%d runs each, medians)\n",
                "mencoder", runs);
    std::printf("  command line: %s\n", state.commandLine->c_str());
    if (failures != 0) std::printf("  (%d encodes wrote no output: the figures are not an encode's)\n", failures);
    std::printf("  %-24s %12s %12s %8s\n", "", "front end", "sh -c", "ratio");
    double wa = median(wallA), wb = median(wallB), sa = median(startA), sb = median(startB);
    std::printf("  %-24s %9.1f ms %9.1f ms %8.3f\n", "wall", wa, wb, wb > 0 ? wa / wb : 0);
    std::printf("  %-24s %9.3f ms %9.3f ms %8.3f\n", "to the encoder's start", sa, sb, sb > 0 ? sa / sb : 0);
    std::printf("  the front end's own time from the report to the encoder's start: %+.3f ms against sh -c's\n",
                sa - sb);

    // That difference is within the shell's and the machine's noise; the
    // front end's own part before the shell starts, the report handed over
    // and the command line joined, measured alone many times:
    constexpr int turns = 10000;
    int wrong = 0;
    std::size_t length = 0;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < turns; ++i) {
        state.encodeButton->button()->click();
        if (waitForChangedGuiItem() != static_cast<cGuiItem*>(state.encodeButton)) ++wrong;
        length += joinCommandLine(state).size();
    }
    double own = msSince(start) * 1e3 / turns;
    std::printf("  of it, the report handed over and the command line joined (%d times, not run): %.3f µs%s\n",
                turns, own, wrong == 0 && length == turns * state.commandLine->size() ? "" : " (NOT the same line)");

    closeMainWindow(state);
    endPlatformServices();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}

// ---- reports

int reports(long count, int runs) {
    RunState state;
    if (!startProgram(state)) return 1;
    QSlider* slider = state.progressSlider->slider();
    QWidget* window = state.window->widget();

    // The baseline: a bare slider, shown like the program's, whose signal
    // goes to a slot that counts the changes and checks their order.
    auto bareWindow = std::make_unique<QWidget>();
    auto* bare = new QSlider(Qt::Horizontal, bareWindow.get());
    bare->setRange(0, 100);
    bareWindow->show();
    long counted = 0;
    int expected = 0;
    bool inOrder = true;
    QObject::connect(bare, &QSlider::valueChanged, bareWindow.get(), [&](int value) {
        ++counted;
        expected = expected == 100 ? 0 : expected + 1;
        if (value != expected) inOrder = false;
    });
    // A reference beside the baseline: a bare slider whose slot also shows
    // the value in a label, as the program's slider does.
    auto* shown = new QSlider(Qt::Horizontal, bareWindow.get());
    shown->setRange(0, 100);
    auto* number = new QLabel(QStringLiteral("0"), bareWindow.get());
    auto* row = new QHBoxLayout(bareWindow.get());
    row->addWidget(bare);
    row->addWidget(shown);
    row->addWidget(number);
    long shownCount = 0;
    QObject::connect(shown, &QSlider::valueChanged, bareWindow.get(), [&](int value) {
        ++shownCount;
        number->setNum(value);
    });
    settle();

    auto nextValue = [](int value) { return value == 100 ? 0 : value + 1; };

    // First the check: every change is one report, handed over once and in
    // order, told apart by a press of "Abort" after every tenth of them.
    {
        long marks = 0;
        for (long i = 1; i <= count; ++i) {
            slider->setValue(nextValue(slider->value()));
            if (i % (count / 10 > 0 ? count / 10 : 1) == 0) {
                state.abortButton->button()->click();
                ++marks;
            }
        }
        long taken = 0, wrong = 0;
        long total = count + marks;
        bool queuedAll = guiAppClient->queuedReports() == static_cast<std::size_t>(total);
        for (long i = 1; queuedAll && taken < total; ++i) {
            if (waitForChangedGuiItem() != static_cast<cGuiItem*>(state.progressSlider)) ++wrong;
            ++taken;
            if (i % (count / 10 > 0 ? count / 10 : 1) == 0) {
                if (waitForChangedGuiItem() != static_cast<cGuiItem*>(state.abortButton)) ++wrong;
                ++taken;
            }
        }
        bool ok = queuedAll && wrong == 0 && guiAppClient->queuedReports() == 0;
        std::printf("reports: check: %ld slider changes and %ld presses of \"Abort\" among them: %s\n", count, marks,
                    ok ? "each queued once and handed over once, in order" : "NOT as they were made");
        while (guiAppClient->takeReport()) {
        }
        settle();
    }

    std::vector<double> perA, queueA, loopA, perB, perC;
    bool allHandled = true, bareCounted = true;
    auto frontEnd = [&](bool keep) {
        int value = slider->value();
        Clock::time_point start = Clock::now();
        for (long i = 0; i < count; ++i) {
            value = nextValue(value);
            slider->setValue(value);
        }
        double queued = msSince(start);
        window->close();  // the close request comes last
        if (guiAppClient->queuedReports() != static_cast<std::size_t>(count) + 1) {
            // Without its close request behind them the loop would wait for
            // ever: the reports are taken away instead, and the run left out.
            allHandled = false;
            while (guiAppClient->takeReport()) {
            }
            return;
        }
        start = Clock::now();
        runEventLoop(state);
        double handed = msSince(start);
        if (guiAppClient->queuedReports() != 0) allHandled = false;
        if (keep) {
            queueA.push_back(queued * 1e3 / static_cast<double>(count));
            loopA.push_back(handed * 1e3 / static_cast<double>(count));
            perA.push_back((queued + handed) * 1e3 / static_cast<double>(count));
        }
        settle();
    };
    // One run of a bare slider, its changes counted by its slot.
    auto bareRun = [&](QSlider* bareSlider, long& changes, std::vector<double>& per, bool keep) {
        changes = 0;
        int value = bareSlider->value();
        Clock::time_point start = Clock::now();
        for (long i = 0; i < count; ++i) {
            value = nextValue(value);
            bareSlider->setValue(value);
        }
        double took = msSince(start);
        if (changes != count || !inOrder) bareCounted = false;
        if (keep) per.push_back(took * 1e3 / static_cast<double>(count));
        settle();
    };
    auto baseline = [&](bool keep) { bareRun(bare, counted, perB, keep); };
    auto reference = [&](bool keep) { bareRun(shown, shownCount, perC, keep); };
    frontEnd(false);
    baseline(false);
    reference(false);
    for (int i = 0; i < runs; ++i) {
        frontEnd(true);
        baseline(true);
        reference(true);
    }
    std::printf("reports: %ld value changes a run (%d runs each, medians)%s%s\n", count, runs,
                allHandled ? "" : " (NOT every report was handed over)",
                bareCounted ? "" : " (the bare slot did NOT count every change in order)");
    std::printf("  %-28s %12s %12s %8s\n", "", "front end", "bare signal", "ratio");
    double a = median(perA), b = median(perB);
    std::printf("  %-28s %9.3f µs %9.3f µs %8.3f\n", "per report", a, b, b > 0 ? a / b : 0);
    std::printf("  %-28s %9.3f µs\n", "  queued by the signal", median(queueA));
    std::printf("  %-28s %9.3f µs\n", "  handed over to the loop", median(loopA));
    double c = median(perC);
    std::printf("  reference: a bare signal to a slot that also shows the value in a label: %.3f µs\n"
                "  (the front end per report is %.3f times that)\n",
                c, c > 0 ? a / c : 0);

    bareWindow.reset();  // before the toolkit's application goes
    closeMainWindow(state);
    endPlatformServices();
    return 0;
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s startup LABEL PROGRAM TWIN EMPTY RUNS\n"
                 "       %s encode CLIP STAMP-ENCODER RUNS\n"
                 "       %s reports COUNT RUNS\n",
                 program, program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "startup" && argc == 7) return startup(argv[2], argv[3], argv[4], argv[5], std::atoi(argv[6]));
    if (mode == "encode" && argc == 5) return encode(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "reports" && argc == 4) return reports(std::atol(argv[2]), std::atoi(argv[3]));
    return usage(argv[0]);
}
