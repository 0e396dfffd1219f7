// The real host: whether the toolkit can start in a given environment, and
// the argument line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "host.h"
#include "recording_host.h"
#include "services.h"

namespace {

namespace fs = std::filesystem;

void setEnvironment(const char* name, const char* value) {
    if (value == nullptr)
        ::unsetenv(name);
    else
        ::setenv(name, value, 1);
}

// A TCP port on the loopback address as an X display: one that takes
// connections and never answers (a hung server), or one that refuses them.
class TcpDisplay {
public:
    explicit TcpDisplay(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto* any = reinterpret_cast<sockaddr*>(&address);
        if (fd_ < 0 || ::bind(fd_, any, size) != 0 || (listening && ::listen(fd_, 8) != 0) ||
            ::getsockname(fd_, any, &size) != 0)
            return;
        // X display n is TCP port 6000 + n.
        int port = ntohs(address.sin_port);
        if (port > 6000) display_ = "127.0.0.1:" + std::to_string(port - 6000);
    }
    ~TcpDisplay() {
        if (fd_ >= 0) ::close(fd_);
    }
    TcpDisplay(const TcpDisplay&) = delete;
    TcpDisplay& operator=(const TcpDisplay&) = delete;

    // Empty when no port could be had.
    const std::string& display() const { return display_; }

private:
    int fd_;
    std::string display_;
};

// Each case runs in a scratch directory of its own with core files allowed,
// so that a child that dumps core would leave the file there.
class ToolkitCheck : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::string(SCRATCH_PARENT) + "/test_linux_host-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        work_ = root_ / "work";
        fs::create_directory(work_);
        previousDirectory_ = fs::current_path();
        fs::current_path(work_);
        ::getrlimit(RLIMIT_CORE, &previousCoreLimit_);
        rlimit cores = previousCoreLimit_;
        cores.rlim_cur = cores.rlim_max;
        ::setrlimit(RLIMIT_CORE, &cores);
        // A check that waits without a limit would hang the test: it ends by
        // this alarm instead.
        ::alarm(120);
    }
    void TearDown() override {
        ::alarm(0);
        ::setrlimit(RLIMIT_CORE, &previousCoreLimit_);
        fs::current_path(previousDirectory_);
        fs::remove_all(root_);
    }

    std::vector<std::string> filesLeft() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(work_))
            names.push_back(entry.path().filename());
        return names;
    }

    fs::path root_;
    fs::path work_;

private:
    fs::path previousDirectory_;
    rlimit previousCoreLimit_ {};
};

TEST_F(ToolkitCheck, StartsOnlyWhereQtWouldAndLeavesNoTraceWhereItWouldNot) {
    TcpDisplay silent(true);
    TcpDisplay refusing(false);
    ASSERT_FALSE(silent.display().empty());
    ASSERT_FALSE(refusing.display().empty());
    const std::string loaded = root_ / "fixture-loaded";
    setEnvironment("QUILLVEX_FIXTURE_LOADED", loaded.c_str());

    const struct {
        const char* what;
        const char* platform;  // QT_QPA_PLATFORM; null: unset
        std::string display;   // DISPLAY; empty: unset
        const char* wayland;   // WAYLAND_DISPLAY
        bool fixtureDirectory; // QT_QPA_PLATFORM_PLUGIN_PATH names the fixture's directory
        bool starts;
        bool loadsFixture;     // the fixture was loaded to try it
    } cases[] = {
        {"a platform named in other case", "Offscreen", "", nullptr, false, true, false},
        {"a platform no plugin serves", "nosuchplatform", "", nullptr, false, false, false},
        {"a key that the plugin's file name does not carry", "quillvexfixture", "", nullptr, true, false, true},
        {"a list whose first entry cannot start", "nosuchplatform;offscreen", "", nullptr, false, true, false},
        {"a list that cannot start", "xcb;nonsense", "", nullptr, false, false, false},
        {"a Wayland display without a compositor", nullptr, "", "quillvex-no-compositor", false, false, false},
        {"an X display nobody listens on", nullptr, refusing.display(), nullptr, false, false, false},
        {"an X server that never answers", nullptr, silent.display(), nullptr, false, false, false},
        {"xcb on an X server that never answers", "xcb", silent.display(), nullptr, false, false, false},
        {"a list on an X server that never answers", "xcb;offscreen", silent.display(), nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setEnvironment("QT_QPA_PLATFORM", c.platform);
        setEnvironment("DISPLAY", c.display.empty() ? nullptr : c.display.c_str());
        setEnvironment("WAYLAND_DISPLAY", c.wayland);
        setEnvironment("QT_QPA_PLATFORM_PLUGIN_PATH", c.fixtureDirectory ? PLATFORM_FIXTURE_DIR : nullptr);
        fs::remove(loaded);

        testing::internal::CaptureStderr();
        bool starts = toolkitCanStart();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(fs::exists(loaded), c.loadsFixture);
        EXPECT_EQ(filesLeft(), std::vector<std::string>{});
        for (const std::string& name : filesLeft()) fs::remove_all(work_ / name);
    }
    setEnvironment("QT_QPA_PLATFORM_PLUGIN_PATH", nullptr);
    setEnvironment("QUILLVEX_FIXTURE_LOADED", nullptr);
}

// A text that may be absent, as gtest shows it.
std::optional<std::string> text(const char* maybe) {
    return maybe != nullptr ? std::optional<std::string>(maybe) : std::nullopt;
}

// The line the real host gives for a start's arguments, and the argument
// texts the services make from it.
TEST(LinuxHost, ArgumentLineGivesTheArgumentTexts) {
    char program[] = "/home/user/quillvex";
    char first[] = "in.avi";
    char second[] = "out file.avi";
    char* arguments[] = {program, first, second, nullptr};
    const struct {
        int count;
        const char* line;    // null: none
        const char* string;  // null: absent
        const char* copy;
    } cases[] = {
        {0, nullptr, nullptr, ""},  // a start from Workbench
        {1, "\n", "", ""},
        {3, "in.avi out file.avi\n", "in.avi out file.avi", "in.avi out file.avi"},
    };
    setEnvironment("QT_QPA_PLATFORM", "offscreen");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        resetPlatformState();
        systemHost = &linuxHost();
        argumentCount = c.count;
        argumentVector = arguments;

        EXPECT_EQ(text(linuxHost().argumentLine()), text(c.line));
        startPlatformServices();
        EXPECT_EQ(errorCode, 0);
        EXPECT_EQ(text(services.argumentString), text(c.string));
        EXPECT_STREQ(services.argumentCopy, c.copy);
        endPlatformServices();
    }
    systemHost = nullptr;
}

}  // namespace
