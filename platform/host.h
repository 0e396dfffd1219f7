// The system host: the one place through which the platform's modules reach
// the operating system's libraries, devices, memory, argument line and time.
#pragma once

#include <cstddef>
#include <cstdint>

struct cLibrary {
    const char* name;
    std::int32_t version;
};

struct cDevice {
    const char* name;
    std::uint32_t unit;
};

struct SystemTime {
    std::int64_t seconds;       // since 1 January 1970, 00:00 UTC
    std::int32_t microseconds;
};

class cSystemHost {
public:
    virtual ~cSystemHost() = default;

    // A library of at least the given version, or null when it is missing or
    // older.
    virtual cLibrary* openLibrary(const char* name, std::int32_t version) = 0;
    virtual void closeLibrary(cLibrary* library) = 0;

    // A device, or null when it cannot be opened.
    virtual cDevice* openDevice(const char* name, std::uint32_t unit, std::uint32_t flags) = 0;
    virtual void closeDevice(cDevice* device) = 0;
    virtual SystemTime readTime(cDevice* timer) = 0;

    // The argument line the process was started with, or null for none.
    virtual const char* argumentLine() = 0;

    // Memory for the modules' own objects; null when exhausted.
    virtual void* allocate(std::size_t size) = 0;
    virtual void release(void* memory) = 0;

    // Shows a requester with one button and waits until it is answered;
    // false when no requester could be shown.
    virtual bool showRequester(const char* title, const char* text, const char* button) = 0;
    // On a start from Workbench: waits for the start-up message and replies.
    virtual void replyWorkbenchMessage() = 0;

    // Told before each module start runs.
    virtual void moduleStarting(int /*start*/) {}
    // Told before each module end runs.
    virtual void moduleEnding(int /*end*/) {}
};

// The host in use; set by the process start.
extern cSystemHost* systemHost;

// The real host over Linux.
cSystemHost& linuxHost();

// Whether the Qt toolkit can start on a display here: a QT_QPA_PLATFORM it
// can load, a Wayland display, or an X display that accepts a connection.
// Decided within a few seconds: what is still undecided then counts as no.
bool toolkitCanStart();
