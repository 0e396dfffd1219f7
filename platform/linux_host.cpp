// The host over Linux: each system library stands for the Linux part that
// does its work, and is always there except the toolkit (muimaster.library),
// which needs a display Qt can start on.

#include "host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

#include "services.h"

cSystemHost* systemHost = nullptr;

namespace {

using Clock = std::chrono::steady_clock;

// How long the check may take: a display that takes the connection and never
// answers, or a platform that hangs while it starts, counts as one the
// toolkit cannot start on once this has passed.
constexpr std::chrono::seconds startLimit{5};

// What a platform plugin's metadata carries as the kind of plugin it is.
const QString platformPluginIid = QStringLiteral("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3");

// Whether one of the platform plugins Qt would look at serves the name: the
// plugins' own keys, read from their metadata without loading them, matched
// regardless of case as Qt matches them.
bool platformPluginServes(const QString& name) {
    QStringList dirs;
    if (QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) dirs << own;
    for (const QString& path : QCoreApplication::libraryPaths()) dirs << path + QStringLiteral("/platforms");
    for (const QString& dir : dirs) {
        for (const QFileInfo& file : QDir(dir).entryInfoList(QDir::Files)) {
            if (!QLibrary::isLibrary(file.fileName())) continue;
            QJsonObject metaData = QPluginLoader(file.filePath()).metaData();
            if (metaData.value(QStringLiteral("IID")).toString() != platformPluginIid) continue;
            const QJsonObject served = metaData.value(QStringLiteral("MetaData")).toObject();
            for (const QJsonValue& key : served.value(QStringLiteral("Keys")).toArray())
                if (key.toString().compare(name, Qt::CaseInsensitive) == 0) return true;
        }
    }
    return false;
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

// A connection attempt on a thread of its own: xcb_connect waits for the
// server's answer without a limit. When the caller stops waiting, the attempt
// closes the connection itself should it still come.
struct ConnectAttempt {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    xcb_connection_t* connection = nullptr;
};

xcb_connection_t* connectBefore(const char* display, Clock::time_point deadline) {
    auto attempt = std::make_shared<ConnectAttempt>();
    try {
        std::thread([attempt, name = std::string(display)] {
            xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
            std::lock_guard lock(attempt->mutex);
            if (attempt->abandoned) {
                xcb_disconnect(connection);
                return;
            }
            attempt->connection = connection;
            attempt->finished = true;
            attempt->done.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    std::unique_lock lock(attempt->mutex);
    if (!attempt->done.wait_until(lock, deadline, [&] { return attempt->finished; })) {
        attempt->abandoned = true;
        return nullptr;
    }
    return attempt->connection;
}

bool xDisplayAccepts(Clock::time_point deadline) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    dropDisplayProbe();
    displayProbe = connectBefore(display, deadline);
    if (displayProbe == nullptr) return false;
    if (xcb_connection_has_error(displayProbe) == 0) return true;
    dropDisplayProbe();
    return false;
}

// Whether Qt starts, with a screen, on the platform the environment names,
// tried in a child process: a platform that cannot start aborts the process.
// The child leaves no core file and writes nothing; one that has not ended
// by the deadline is killed.
bool startsInChild(Clock::time_point deadline) {
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        int nowhere = ::open("/dev/null", O_WRONLY);
        if (nowhere < 0) ::_exit(1);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        int argc = 1;
        char name[] = "quillvex";
        char* argv[] = {name, nullptr};
        QGuiApplication probe(argc, argv);
        ::_exit(QGuiApplication::primaryScreen() != nullptr ? 0 : 1);
    }
    int status = 0;
    for (;;) {
        pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR) return false;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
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

    // The arguments after the program's name, separated by blanks and ended
    // by a line feed, made from the argument globals at each call.
    const char* argumentLine() override {
        if (argumentCount <= 0) return nullptr;
        line_.clear();
        for (int i = 1; i < argumentCount; ++i) {
            if (i > 1) line_ += ' ';
            line_ += argumentVector[i];
        }
        line_ += '\n';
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
    const Clock::time_point deadline = Clock::now() + startLimit;
    const QString requested = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (requested.isEmpty()) return xDisplayAccepts(deadline) || (waylandDisplaySet() && startsInChild(deadline));
    // One platform, possibly with ":" options: the common ones are told
    // without starting Qt.
    if (!requested.contains(u';')) {
        const QString name = requested.section(u':', 0, 0).toLower();
        if (!platformPluginServes(name)) return false;
        if (name == u"offscreen" || name == u"minimal" || name == u"vnc") return true;
        if (name == u"xcb") return xDisplayAccepts(deadline);
    }
    // A list separated by ";" (Qt takes the first that starts), or a platform
    // on a device of its own (wayland, eglfs, linuxfb, ...).
    return startsInChild(deadline);
}

cSystemHost& linuxHost() {
    static LinuxHost host;
    return host;
}
