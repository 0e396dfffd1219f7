/*
 * Trims a view of the path and copies it only on return, so "dir//" comes back as "dir/".
 */
#include "path.h"

#include "error.h"

Text ExportPath(TextRef libraryPath) {
    if (!libraryPath) return std::nullopt;
    std::string_view path = *libraryPath;
    if (path.find('\0') != std::string_view::npos)
        raiseError(ERR_EPU, "cPath(); ExportPath(); path is invalid");
    if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}
