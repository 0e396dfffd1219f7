// Running a command line through the shell.
#pragma once

#include <string>

// Hands the command line to system() (/bin/sh -c) and returns when it has
// ended: false when the shell could not be run or the command was not found
// (the result, as a signed 16-bit number, is 127 or -1), true otherwise.
bool runCommand(const std::string& commandLine);
