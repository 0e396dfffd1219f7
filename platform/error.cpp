/*
 * Keeps the process's current error in two globals, with exceptions serving only as the signal.
 * The raise functions fill the globals before throwing, noteCaughtException brings a failed
 * allocation into the same form, and reportUncaughtException prints what is left there.
 */
#include "error.h"

#include <cstdio>
#include <new>

std::int32_t errorCode = 0;
ErrorInfo errorInfo;

void raiseError(std::int32_t code, const char* info) {
    errorCode = code;
    errorInfo = ErrorInfo{info, 0};
    throw cException{};
}

void raiseError(std::int32_t code) {
    errorCode = code;
    throw cException{};
}

void raiseCleanup(std::int32_t result) {
    errorCode = ERR_CLEANUP;
    errorInfo = ErrorInfo{nullptr, result};
    throw cException{};
}

void noteCaughtException() noexcept {
    try {
        // Rethrows the exception being handled to learn its type, so call this only inside a catch
        // block; elsewhere it ends the process.
        throw;
    } catch (const std::bad_alloc&) {
        errorCode = ERR_MEM;
    } catch (...) {
    }
}

namespace {

// The code as exactly four characters, most significant byte first; bytes
// below 32 become blanks.
void renderErrorCode(std::int32_t code, char out[5]) {
    auto bits = static_cast<std::uint32_t>(code);
    for (int i = 0; i < 4; ++i) {
        // 0x455055 yields the bytes 0, 0x45, 0x50, 0x55, shown as " EPU".
        auto byte = static_cast<unsigned char>(bits >> (24 - 8 * i));
        out[i] = static_cast<char>(byte < 32 ? ' ' : byte);
    }
    out[4] = '\0';
}

}  // namespace

void reportUncaughtException() {
    if (errorCode == 0 || errorCode == ERR_CLEANUP) return;
    char code[5];
    renderErrorCode(errorCode, code);
    if (errorInfo.text != nullptr)
        std::printf("EXCEPTION: \"%s\"; %s.\n", code, errorInfo.text);
    else
        std::printf("EXCEPTION: \"%s\".\n", code);
    std::fflush(stdout);
}
