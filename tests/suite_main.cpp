// The main of every test program, so that a program run alone sees what
// ctest sees: the toolkit runs offscreen unless the caller chose a platform,
// and what it keeps between runs (the file requester's last directory and
// history) goes to a configuration directory of the program's own, removed
// at the end, instead of the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string config = (std::filesystem::temp_directory_path() / "quillvex-config-XXXXXX").string();
    if (::mkdtemp(config.data()) == nullptr) return 1;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return result;
}
