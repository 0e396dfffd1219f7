// Paths. The library form of a path is the text as typed, with a directory
// path ending in "/"; the native form is what the operating system takes.
#pragma once

#include "text.h"

// The native form of a path in the library form, as a new text: one trailing
// "/" removed, except for the root "/" itself. Absent gives absent. A text
// holding a byte 0 is no valid path (ERR_EPU).
Text ExportPath(TextRef libraryPath);
