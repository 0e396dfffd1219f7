// The main of every test program, so that a program run alone sees what
// ctest sees: the toolkit runs offscreen unless the caller chose a platform,
// and without a session's runtime directory, which the toolkit would
// otherwise make in /tmp, it takes one of the program's own, removed at the
// end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string runtimeDir;
    if (const char* session = std::getenv("XDG_RUNTIME_DIR"); session == nullptr || *session == '\0') {
        runtimeDir = (std::filesystem::temp_directory_path() / "quillvex-runtime-XXXXXX").string();
        if (::mkdtemp(runtimeDir.data()) == nullptr) return 1;
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    }

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    std::error_code ignored;
    if (!runtimeDir.empty()) std::filesystem::remove_all(runtimeDir, ignored);
    return result;
}
