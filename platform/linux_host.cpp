// The host over Linux: each system library stands for the Linux part that
// does its work, and is always there except the toolkit (muimaster.library),
// which needs a display Qt can start on.

#include "host.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "services.h"

cSystemHost* systemHost = nullptr;

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool platformPluginExists(const std::string& name) {
    std::string file = "/libq" + name + ".so";
    if (const char* dir = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); dir && *dir)
        if (fileExists(dir + file)) return true;
    std::string plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
    return fileExists(plugins + "/platforms" + file);
}

// The connection that showed the X display accepts clients. It stays open
// until the toolkit is closed: a server whose last client leaves resets
// itself, which the toolkit's own connection would then have to wait for.
xcb_connection_t* displayProbe = nullptr;

void dropDisplayProbe() {
    if (displayProbe == nullptr) return;
    xcb_disconnect(displayProbe);
    displayProbe = nullptr;
}

bool xDisplayAccepts() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    dropDisplayProbe();
    displayProbe = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(displayProbe) == 0) return true;
    dropDisplayProbe();
    return false;
}

// Whether Qt starts, with a screen, on the platform the environment names,
// tried in a child process: a platform that cannot start aborts the process.
bool startsInChild() {
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        int argc = 1;
        char name[] = "quillvex";
        char* argv[] = {name, nullptr};
        QGuiApplication probe(argc, argv);
        ::_exit(QGuiApplication::primaryScreen() != nullptr ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool waylandDisplaySet() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr && *wayland != '\0';
}

class LinuxHost final : public cSystemHost {
public:
    cLibrary* openLibrary(const char* name, std::int32_t version) override {
        if (std::strcmp(name, "muimaster.library") == 0 && !toolkitCanStart()) return nullptr;
        // A library that is there answers with the version asked, or 50 when
        // any version will do.
        return new cLibrary{name, version > 0 ? version : 50};
    }
    void closeLibrary(cLibrary* library) override {
        if (std::strcmp(library->name, "muimaster.library") == 0) dropDisplayProbe();
        delete library;
    }

    cDevice* openDevice(const char* name, std::uint32_t unit, std::uint32_t) override {
        return new cDevice{name, unit};
    }
    void closeDevice(cDevice* device) override { delete device; }

    SystemTime readTime(cDevice*) override {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec / 1000)};
    }

    const char* argumentLine() override {
        if (argumentCount <= 0) return nullptr;
        if (line_.empty()) {
            for (int i = 1; i < argumentCount; ++i) {
                if (i > 1) line_ += ' ';
                line_ += argumentVector[i];
            }
            line_ += '\n';
        }
        return line_.c_str();
    }

    void* allocate(std::size_t size) override { return ::operator new(size, std::nothrow); }
    void release(void* memory) override { ::operator delete(memory); }

    // The runtime is always there on Linux, so nothing asks for a requester.
    bool showRequester(const char*, const char*, const char*) override { return false; }
    void replyWorkbenchMessage() override {}

private:
    std::string line_;
};

}  // namespace

bool toolkitCanStart() {
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    if (requested == nullptr || *requested == '\0')
        return xDisplayAccepts() || (waylandDisplaySet() && startsInChild());
    std::string entry(requested);
    // One platform, possibly with ":" options: the common ones are told
    // without starting Qt.
    if (entry.find(';') == std::string::npos) {
        std::string name = entry.substr(0, entry.find(':'));
        if (!platformPluginExists(name)) return false;
        if (name == "offscreen" || name == "minimal" || name == "vnc") return true;
        if (name == "xcb") return xDisplayAccepts();
    }
    // A list separated by ";" (Qt takes the first that loads), or a platform
    // on a device of its own (wayland, eglfs, linuxfb, ...).
    return startsInChild();
}

cSystemHost& linuxHost() {
    static LinuxHost host;
    return host;
}
