// The recording encoder (argrecorder) first on PATH as "mencoder", in a
// scratch directory of its own, and what it logged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using Arguments = std::vector<std::string>;
using Calls = std::vector<Arguments>;

class RecordingEncoder {
public:
    RecordingEncoder();   // PATH and ARGRECORDER_LOG point at it from here on
    ~RecordingEncoder();  // PATH back as it was, the directory removed
    RecordingEncoder(const RecordingEncoder&) = delete;
    RecordingEncoder& operator=(const RecordingEncoder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& log() const { return log_; }

    // Each call's arguments, in the order of the calls. A call ends at a line
    // feed after a byte 0 or after another call, so this reads right as long
    // as no argument begins with a line feed.
    Calls calls() const;
    // The arguments of the one call logged since the last take, read right
    // whatever they hold; none when the log does not end a call. Empties the
    // log.
    std::optional<Arguments> takeCall();

private:
    std::string bytes() const;

    std::filesystem::path dir_;
    std::filesystem::path log_;
    std::string oldPath_;
};
