/*
 * Answers the platform code's requests for libraries, the timer device, memory and requesters from
 * settings a test can change, and writes openings, closings, releases, starts and ends to one text
 * log in order of arrival. A constructed host puts itself into the global systemHost and its
 * destructor restores the former one, so nested hosts must go in reverse order. The start number
 * noted by moduleStarting decides in allocate whether memory fails. The free functions at the end
 * reset the process-wide state and bring the platform up to a built main window.
 */
#include "recording_host.h"

#include <cstdio>
#include <new>

#include "encoder.h"
#include "error.h"
#include "gui.h"
#include "services.h"
#include "window.h"

RecordingHost::RecordingHost() : previous_(systemHost) { systemHost = this; }
RecordingHost::~RecordingHost() { systemHost = previous_; }

std::string RecordingHost::pointer(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

std::vector<std::string> RecordingHost::openingsAndClosings() const {
    std::vector<std::string> out;
    for (const std::string& entry : log)
        if (entry.rfind("open ", 0) == 0 || entry.rfind("close ", 0) == 0 || entry.rfind("refuse ", 0) == 0)
            out.push_back(entry);
    return out;
}

std::vector<int> RecordingHost::startsRun() const {
    std::vector<int> out;
    for (const std::string& entry : log)
        if (entry.rfind("start ", 0) == 0) out.push_back(std::stoi(entry.substr(6)));
    return out;
}

cLibrary* RecordingHost::openLibrary(const char* name, std::int32_t version) {
    std::string entry = std::string(name) + " " + std::to_string(version);
    auto known = libraryVersions.find(name);
    // A library without an entry counts as version 50, so a request for 50 opens it and one for 51
    // is refused.
    int has = known == libraryVersions.end() ? 50 : known->second;
    if (missingLibraries.count(name) != 0 || has < version) {
        log.push_back("refuse " + entry);
        return nullptr;
    }
    log.push_back("open " + entry);
    return new cLibrary{name, has};
}

void RecordingHost::closeLibrary(cLibrary* library) {
    // The name is copied first because the check after the delete still needs it. A raising close
    // has already logged and freed the library.
    std::string name = library->name;
    log.push_back("close " + name);
    delete library;
    if (closeRaises != nullptr && name == closeRaises) raiseError(ERR_BUG, "RecordingHost; closeLibrary(); refused");
}

cDevice* RecordingHost::openDevice(const char* name, std::uint32_t unit, std::uint32_t) {
    std::string entry = std::string(name) + " " + std::to_string(unit);
    if (timerMissing) {
        log.push_back("refuse " + entry);
        return nullptr;
    }
    log.push_back("open " + entry);
    return new cDevice{name, unit};
}

void RecordingHost::closeDevice(cDevice* device) {
    log.push_back(std::string("close ") + device->name);
    delete device;
}

SystemTime RecordingHost::readTime(cDevice*) { return time; }

void* RecordingHost::allocate(std::size_t size) {
    // The count goes up before the comparison, so failingAllocation 3 fails the third request
    // only, and 0 never matches.
    if (++requests_ == failingAllocation || memoryFailsAtStart.count(currentStart_) != 0) return nullptr;
    ++allocations;
    return ::operator new(size);
}

void RecordingHost::release(void* memory) {
    ++releases;
    log.push_back("release " + pointer(memory));
    ::operator delete(memory);
}

bool RecordingHost::showRequester(const char* title, const char* text, const char* button) {
    if (!hasRequester) return false;
    requesters.push_back(std::string(title) + "|" + text + "|" + button);
    return true;
}

void RecordingHost::moduleStarting(int start) {
    currentStart_ = start;
    log.push_back("start " + std::to_string(start));
}

void RecordingHost::moduleEnding(int end) {
    currentStart_ = 0;
    log.push_back("end " + std::to_string(end));
}

void resetPlatformState() {
    errorCode = 0;
    errorInfo = {};
    services = PlatformServices{};
    cAppHost = nullptr;
    guiAppClient = nullptr;
    argumentCount = 0;
    argumentVector = nullptr;
}

void startWithMainWindow(RunState& state) {
    // Static, because argumentVector still points at them after the return.
    static char program[] = "/usr/bin/quillvex";
    static char* arguments[] = {program, nullptr};
    resetPlatformState();
    state = RunState{};
    argumentCount = 1;
    argumentVector = arguments;
    startPlatformServices();
    prepareEncoderCommand(state);
    buildMainWindow(state);
}
