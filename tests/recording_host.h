// A host for the tests: records every opening, closing, allocation and
// release, and can refuse libraries, the device, or memory at given starts or
// at one allocation.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host.h"

class RecordingHost final : public cSystemHost {
public:
    RecordingHost();
    ~RecordingHost() override;

    // What the host has: each library at version 50 unless said otherwise.
    std::set<std::string> missingLibraries;
    std::map<std::string, int> libraryVersions;
    bool timerMissing = false;
    SystemTime time = {1767225600, 0};  // what the timer reads: 2026-01-01 00:00:00 UTC
    const char* closeRaises = nullptr;   // closing this library raises ERR_BUG
    std::set<int> memoryFailsAtStart;  // allocations during these starts fail
    int failingAllocation = 0;         // this allocation fails, counting from 1; 0 for none
    const char* line = "\n";           // the argument line; null for none
    bool hasRequester = true;
    std::vector<std::string> requesters;
    bool workbenchMessageReplied = false;

    // "start 12", "open dos.library 39", "refuse dos.library 39", "close
    // dos.library", "open timer.device 1", "close timer.device",
    // "end 1", "release <pointer>"; allocations are counted, not logged.
    std::vector<std::string> log;
    int allocations = 0;  // those that gave memory
    int releases = 0;

    static std::string pointer(const void* p);
    // The log entries that open or close something, in order.
    std::vector<std::string> openingsAndClosings() const;
    // The starts that ran, in order.
    std::vector<int> startsRun() const;

    cLibrary* openLibrary(const char* name, std::int32_t version) override;
    void closeLibrary(cLibrary* library) override;
    cDevice* openDevice(const char* name, std::uint32_t unit, std::uint32_t flags) override;
    void closeDevice(cDevice* device) override;
    SystemTime readTime(cDevice* timer) override;
    const char* argumentLine() override { return line; }
    void* allocate(std::size_t size) override;
    void release(void* memory) override;
    bool showRequester(const char* title, const char* text, const char* button) override;
    void replyWorkbenchMessage() override { workbenchMessageReplied = true; }
    void moduleStarting(int start) override;
    void moduleEnding(int end) override;

private:
    int currentStart_ = 0;
    int requests_ = 0;  // allocations asked for, failed ones included
    cSystemHost* previous_;
};

// Puts the platform's process-wide state back to how a new process has it.
void resetPlatformState();

struct RunState;

// From a new process's state and an empty run state, starts the platform as
// a start from the Shell without arguments does, and prepares the command and
// builds the window into the state as the run does.
void startWithMainWindow(RunState& state);
