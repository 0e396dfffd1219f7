// The platform's services: the module starts and ends, and what the started
// modules hold from their start until their end.
#pragma once

#include <cstdint>

#include "host.h"

// The process arguments, stored by the run before anything else.
extern std::int32_t argumentCount;
extern char** argumentVector;

// Function objects the modules make for their own operations.
struct fMergeSortCompare {};
struct fCompareMegaNodes {};
struct funcGuiNotify {};
struct fGuiListEntries {};
struct fGuiListSort {};
struct funcRecurseFile {};
struct funcRecurseDir {};
struct funcRecurseDirFailure {};
struct funcRecurseDirAbort {};

// Everything is absent or zero until its start has run, and again after its end.
struct PlatformServices {
    cLibrary* dosBase = nullptr;
    cLibrary* graphicsBase = nullptr;
    cLibrary* cyberGraphicsBase = nullptr;
    cLibrary* intuitionBase = nullptr;
    cLibrary* muimasterBase = nullptr;
    cLibrary* commoditiesBase = nullptr;
    cLibrary* iconBase = nullptr;
    cDevice* timerHandle = nullptr;

    char* argumentString = nullptr;  // the argument line without its final line feed; absent without one
    char* argumentCopy = nullptr;    // the same, but the empty text without an argument line
    std::uint32_t uniquePathCounter = 0;
    std::uint32_t uniqueNameCounter = 0;
    char* dirCachedText = nullptr;
    char* lastDiskName = nullptr;

    const char* platformName = nullptr;
    const char* muimasterName = nullptr;
    bool isAros = false;
    char** workbenchStartMessage = nullptr;

    fMergeSortCompare* mergeSortCompare = nullptr;
    fCompareMegaNodes* compareMegaNodes = nullptr;
    funcGuiNotify* guiNotify = nullptr;
    fGuiListEntries* guiListEntries = nullptr;
    fGuiListSort* guiListSort = nullptr;
    funcRecurseFile* recurseFile = nullptr;
    funcRecurseDir* recurseDir = nullptr;
    funcRecurseDirFailure* recurseDirFailure = nullptr;
    funcRecurseDirAbort* recurseDirAbort = nullptr;
};

extern PlatformServices services;

constexpr int moduleStartCount = 44;

// Runs the 44 module starts in order. An error raised by one leaves the
// sequence; the later starts do not run.
void startPlatformServices();

// Runs the 15 module ends in the reverse of their start order. Each releases
// only what its start obtained and leaves errorCode and errorInfo as it found
// them; an error raised by one leaves the sequence.
void endPlatformServices();

// Whole seconds since 1 January 2000, 00:00 UTC, read through the timer.
std::int64_t CurrentTime();

// Objects and texts in the host's memory; exhausted memory raises ERR_MEM.
void* hostAllocate(std::size_t size);
char* hostText(const char* text, std::size_t length);

template <class T, class... Args>
T* hostNew(Args&&... args) {
    void* memory = hostAllocate(sizeof(T));
    try {
        return new (memory) T(static_cast<Args&&>(args)...);
    } catch (...) {
        systemHost->release(memory);
        throw;
    }
}

template <class T>
void hostDelete(T*& object) {
    if (object == nullptr) return;
    T* gone = object;
    object = nullptr;
    gone->~T();
    systemHost->release(gone);
}
