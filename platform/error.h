// The process's current error, how errors are raised, and the report line.
#pragma once

#include <cstdint>

// Codes are up to four letters, most significant byte first.
constexpr std::int32_t ERR_EPU = 0x455055;  // procedure or method called wrongly
constexpr std::int32_t ERR_EMU = 0x454D55;  // method misused
constexpr std::int32_t ERR_ERR = 0x455252;  // something could not be made or opened
constexpr std::int32_t ERR_DEV = 0x444556;  // a device failed to open
constexpr std::int32_t ERR_MEM = 0x4D454D;  // memory exhausted
constexpr std::int32_t ERR_BUG = 0x425547;  // internal inconsistency
constexpr std::int32_t ERR_CLEANUP = -1;    // clean-up request; errorInfo holds the result

// The information value of the current error: a message text or, for a
// clean-up request, the process result it asks for. Both zero means none.
struct ErrorInfo {
    const char* text = nullptr;
    std::int32_t value = 0;

    bool present() const { return text != nullptr || value != 0; }
};

// The error raised last. Both start at zero.
extern std::int32_t errorCode;
extern ErrorInfo errorInfo;

// What travels from a raise to whoever catches it. It carries nothing: the
// code and information live in errorCode and errorInfo.
struct cException {};

// Sets errorCode and errorInfo (the text must outlive the process: a literal).
[[noreturn]] void raiseError(std::int32_t code, const char* info);
// Sets errorCode only; errorInfo keeps what the previous error left.
[[noreturn]] void raiseError(std::int32_t code);
// A clean-up request: code -1 with the process result as the value.
[[noreturn]] void raiseCleanup(std::int32_t result);

// For a catch-all handler: a std::bad_alloc, which is how a failing new throws,
// is the memory error ERR_MEM with the code alone; the rest were raised and
// set the current error themselves. An allocation that asks for null on
// failure (new (std::nothrow)) throws nothing and leaves the current error.
void noteCaughtException() noexcept;

// A snapshot of the current error, to be put back by code that catches an
// error and goes on.
struct SavedError {
    std::int32_t code;
    ErrorInfo info;

    static SavedError take() { return {errorCode, errorInfo}; }
    void restore() const {
        errorCode = code;
        errorInfo = info;
    }
};

// Writes the report line of the current error to standard output and flushes:
//   EXCEPTION: "CODE"; info.    or    EXCEPTION: "CODE".
// Nothing for code 0 or -1.
void reportUncaughtException();
