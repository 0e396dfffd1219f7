// The main of every test program, so that a program run alone sees what
// ctest sees: the toolkit runs offscreen unless the caller chose a platform,
// and what it keeps between runs (the file requester's last directory and
// history) goes to a directory of the program's own, removed at the end,
// instead of the user's configuration; without a runtime directory of the
// session it takes that one too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string toolkitDir = (std::filesystem::temp_directory_path() / "quillvex-toolkit-XXXXXX").string();
    if (::mkdtemp(toolkitDir.data()) == nullptr) return 1;
    ::setenv("XDG_CONFIG_HOME", toolkitDir.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", toolkitDir.c_str(), 0);

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(toolkitDir, ignored);
    return result;
}
