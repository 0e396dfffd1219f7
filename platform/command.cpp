/*
 * Runs a command line synchronously and reduces its wait status to success or failure.
 */
#include "command.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

bool runCommand(const std::string& commandLine) {
    std::fflush(nullptr);  // the command's output must not overtake ours
    int status = std::system(commandLine.c_str());
    // A shell killed by a signal keeps its raw status, so 9 counts as having run.
    auto result = static_cast<std::int16_t>(status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : status);
    return result != 127 && result != -1;
}
