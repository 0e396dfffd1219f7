// Quoting at scale: random paths through the source and output reactions and
// runCommand to the recording encoder, standing first on PATH as "mencoder";
// every argument it records is compared with the path that was sent.
//
//   quoting-at-scale [--seed N] [--count N]
//
// Paths are bytes 1 to 255, 0 to 256 of them; the seed is printed so that a
// run can be replayed. Each pair of paths goes two roads:
//  - the fields: the real path fields of the window (offscreen) get the text
//    whose characters are the path's bytes, each taken as the character of
//    that number (a line edit holds characters, not bytes: a byte of 128 or
//    more that is not part of valid UTF-8 cannot stand in one). The source
//    and output reactions read the fields, "Encode" joins and runs the line,
//    and the encoder must receive each field's text as UTF-8, with one
//    trailing "/" removed as the path module's native form has it.
//  - the bytes: the path's own bytes, every byte 1 to 255 as it is, through
//    the conversions the reactions apply to a field's text (the native form,
//    the shell quoting, " -o " before the output) and the same join and run.
// Exit status 1 when any argument differs.
#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "encoder.h"
#include "error.h"
#include "gui.h"
#include "host.h"
#include "path.h"
#include "recording_encoder.h"
#include "services.h"
#include "window.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {


const Arguments optionWords = {"-ovc", "lavc", "-ffourcc", "DX50", "-oac", "mp3lame"};
// Characters with a meaning to the shell, drawn more often in a share of
// the paths so that they stand next to each other.
const std::string shellSpecial = " \t\n'\"\\$`;&|<>()*?[]{}#~!=%^/-";

std::string randomPath(std::mt19937_64& random) {
    std::size_t length = std::uniform_int_distribution<std::size_t>(0, cGuiPathString::maxLength)(random);
    bool special = std::uniform_int_distribution<int>(0, 3)(random) == 0;
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<std::size_t> specialByte(0, shellSpecial.size() - 1);
    std::string path(length, ' ');
    for (char& c : path)
        c = special && random() % 2 == 0 ? shellSpecial[specialByte(random)] : static_cast<char>(anyByte(random));
    return path;
}

// What the encoder must get for a path: its native form.
std::string nativeForm(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// What the encoder gets for a path typed into a field: its native form, with
// "./" in front when it would otherwise read as an option.
std::string fieldArgument(const std::string& path) {
    std::string native = nativeForm(path);
    return !native.empty() && native.front() == '-' ? "./" + native : native;
}

std::string latin1AsUtf8(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

std::string hex(const std::string& bytes) {
    std::string out;
    char two[4];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

struct Tally {
    long calls = 0;
    long mismatches = 0;
};

void compare(const char* road, long pair, const Arguments& expected, RecordingEncoder& recorder, Tally& tally) {
    std::optional<Arguments> call = recorder.takeCall();
    bool ok = call.has_value();
    Arguments got = call.value_or(Arguments{});
    ++tally.calls;
    if (ok && got == expected) return;
    if (++tally.mismatches > 20) return;
    std::printf("MISMATCH pair %ld, %s road:\n", pair, road);
    for (std::size_t i = 0; i < std::max(expected.size(), got.size()); ++i) {
        std::string e = i < expected.size() ? hex(expected[i]) : "(none)";
        std::string g = i < got.size() ? hex(got[i]) : "(none)";
        if (e != g) std::printf("  argument %zu: expected %s\n              got      %s\n", i, e.c_str(), g.c_str());
    }
    if (!ok) std::printf("  the encoder was not called exactly once\n");
}

// One worker's share: the pairs first, first + step, first + 2 step, ...
Tally work(std::uint64_t seed, long pairs, long first, long step, char* program) {
    RecordingEncoder recorder;
    Tally tally;
    systemHost = &linuxHost();
    char* programArguments[] = {program, nullptr};
    argumentCount = 1;
    argumentVector = programArguments;
    RunState state;
    try {
        startPlatformServices();
        prepareEncoderCommand(state);
        buildMainWindow(state);
        for (long pair = first; pair < pairs; pair += step) {
            // Each pair has a generator of its own, so that any share of the
            // pairs gives the same paths for the same seed.
            std::mt19937_64 random(seed + static_cast<std::uint64_t>(pair) * 0x9E3779B97F4A7C15u);
            std::string source = randomPath(random);
            std::string output = randomPath(random);

            state.sourceField->lineEdit()->setText(QString::fromLatin1(source.data(), qsizetype(source.size())));
            state.outputField->lineEdit()->setText(QString::fromLatin1(output.data(), qsizetype(output.size())));
            sourceReaction(state);
            outputReaction(state);
            encodeReaction(state);
            Arguments expected = {fieldArgument(latin1AsUtf8(source)), "-o", fieldArgument(latin1AsUtf8(output))};
            expected.insert(expected.end(), optionWords.begin(), optionWords.end());
            compare("fields", pair, expected, recorder, tally);

            state.sourcePath = quoteForShell(*ExportPath(TextRef(source)));
            state.outputPart = joinStrings({state.outputOption, quoteForShell(*ExportPath(TextRef(output)))});
            encodeReaction(state);
            expected[0] = nativeForm(source);
            expected[2] = nativeForm(output);
            compare("bytes", pair, expected, recorder, tally);
        }
        closeMainWindow(state);
    } catch (...) {
        noteCaughtException();
        reportUncaughtException();
        ++tally.mismatches;
    }
    endPlatformServices();
    return tally;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = std::random_device{}();
    long count = 100000;
    long jobs = std::min(8L, std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    bool usage = argc % 2 == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--count") == 0) count = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--jobs") == 0) jobs = std::max(1L, std::strtol(argv[i + 1], nullptr, 10));
        else usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: %s [--seed N] [--count N] [--jobs N]\n", argv[0]);
        return 2;
    }
    long pairs = (count + 1) / 2;  // a source and an output each
    std::printf("quoting at scale: %ld paths, seed %llu (replay with --seed %llu)\n", pairs * 2,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto started = std::chrono::steady_clock::now();

    // Workers in processes of their own, each with its own window, since the
    // platform's state is the process's; each writes its tally to the pipe.
    int tallies[2];
    if (::pipe(tallies) != 0) return 2;
    std::vector<pid_t> workers;
    for (long j = 0; j < jobs; ++j) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(tallies[0]);
            Tally tally = work(seed, pairs, j, jobs, argv[0]);
            std::fflush(stdout);
            ssize_t written = ::write(tallies[1], &tally, sizeof tally);
            ::_exit(written == sizeof tally ? 0 : 2);
        }
        if (pid > 0) workers.push_back(pid);
    }
    ::close(tallies[1]);
    Tally total;
    bool allReported = true;
    for (pid_t pid : workers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) allReported = false;
    }
    Tally one;
    long reported = 0;
    while (::read(tallies[0], &one, sizeof one) == static_cast<ssize_t>(sizeof one)) {
        total.calls += one.calls;
        total.mismatches += one.mismatches;
        ++reported;
    }
    if (reported != jobs || static_cast<long>(workers.size()) != jobs) allReported = false;
    if (total.calls != pairs * 2) allReported = false;

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%ld encoder calls (%ld paths by two roads) in %.1f s with %ld workers: %ld mismatches%s (seed %llu)\n",
                total.calls, pairs * 2, seconds, jobs, total.mismatches,
                allReported ? "" : ", and a worker did not finish its share", static_cast<unsigned long long>(seed));
    return total.mismatches == 0 && allReported ? 0 : 1;
}
