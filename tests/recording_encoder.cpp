/*
 * Puts a link called "mencoder" first on PATH, so that a command started by the code under test
 * reaches the recording program, and splits that program's log back into arguments. PATH and
 * ARGRECORDER_LOG belong to the whole process, and the destructor unsets the second, so the lives
 * of two objects must not overlap. calls() leaves the log in place for later reads; takeCall()
 * removes it, so what it finds was logged since the take before.
 */
#include "recording_encoder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

RecordingEncoder::RecordingEncoder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillvex-encoder-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
    dir_ = pattern;
    std::filesystem::create_symlink(ARGRECORDER, dir_ / "mencoder");
    log_ = dir_ / "calls.log";
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "/usr/bin:/bin";
    ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    ::setenv("ARGRECORDER_LOG", log_.c_str(), 1);
}

RecordingEncoder::~RecordingEncoder() {
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("ARGRECORDER_LOG");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string RecordingEncoder::bytes() const {
    std::ifstream in(log_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Calls RecordingEncoder::calls() const {
    std::string log = bytes();
    Calls out;
    Arguments call;
    std::string arg;
    for (std::size_t i = 0; i < log.size(); ++i) {
        // A feed in the middle of an argument stays part of it: "a\nb\0\n" gives the one argument
        // "a\nb", and its last feed ends the call.
        if (log[i] == '\n' && (i == 0 || log[i - 1] == '\0' || log[i - 1] == '\n') && arg.empty()) {
            out.push_back(call);
            call.clear();
        } else if (log[i] == '\0') {
            call.push_back(arg);
            arg.clear();
        } else {
            arg += log[i];
        }
    }
    return out;
}

std::optional<Arguments> RecordingEncoder::takeCall() {
    std::string log = bytes();
    std::error_code ignored;
    std::filesystem::remove(log_, ignored);
    if (log.size() < 2 || log.compare(log.size() - 2, 2, std::string("\0\n", 2)) != 0) return std::nullopt;
    // Without the last feed, each argument ends in a byte 0, so the split is exact: "\nx\0\n"
    // gives "\nx".
    log.pop_back();
    Arguments args;
    std::size_t begin = 0;
    for (std::size_t end; (end = log.find('\0', begin)) != std::string::npos; begin = end + 1)
        args.push_back(log.substr(begin, end - begin));
    return args;
}
