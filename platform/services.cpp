/*
 * Brings the platform up and down from one table that pairs each module's start with the end that
 * undoes it. The starts store what they obtain in the shared services object, and later starts
 * rely on it: the timer, for instance, must be open before the path counters read the time. The
 * ends walk the same table backwards and skip what is null, so they also clear up after a start
 * sequence that stopped halfway. Memory, libraries and devices come through systemHost, which
 * therefore has to be set before the first start.
 */
#include "services.h"

#include <cstring>
#include <new>

#include "error.h"
#include "gui.h"
#include "text.h"

// A count of 0 marks a Workbench start; argumentVector is then kept as the start-up message
// instead of being read as strings.
std::int32_t argumentCount = 0;
char** argumentVector = nullptr;
PlatformServices services;

void* hostAllocate(std::size_t size) {
    void* memory = systemHost->allocate(size);
    if (memory == nullptr) raiseError(ERR_MEM);
    return memory;
}

// Copies by length, so the source needs no terminator; the extra byte holds the one added here,
// and a length of 0 still yields a valid empty text.
char* hostText(const char* text, std::size_t length) {
    auto* copy = static_cast<char*>(hostAllocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Shifts the host's Unix time to the 2000 epoch: 946684860 gives 60, and a clock set before 2000
// gives a negative number. The timer must be open, so this works only between start 17 and its
// end.
std::int64_t CurrentTime() {
    if (services.timerHandle == nullptr)
        raiseError(ERR_DEV, "pTime; CurrentTime(); unable to open the timer.device");
    constexpr std::int64_t unixTimeOf2000 = 946684800;
    return systemHost->readTime(services.timerHandle).seconds - unixTimeOf2000;
}

namespace {

PlatformServices& s = services;

// The result is stored before the test, so after a failure the base is null and the matching end
// has nothing to close.
void openOrCleanup(cLibrary*& base, const char* name, std::int32_t version) {
    base = systemHost->openLibrary(name, version);
    if (base == nullptr) raiseCleanup(10);
}

// The base is cleared before the host is called, so a second call finds null and cannot close the
// library twice.
void closeLibrary(cLibrary*& base) {
    if (base == nullptr) return;
    cLibrary* gone = base;
    base = nullptr;
    systemHost->closeLibrary(gone);
}

void freeText(char*& text) {
    if (text == nullptr) return;
    char* gone = text;
    text = nullptr;
    systemHost->release(gone);
}

// Removes one line feed at most and shortens the text in place: "a b\n" becomes "a b", while the
// block keeps its size.
void dropFinalLineFeed(char* text) {
    std::size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
}

void makeArgumentString() {
    const char* line = systemHost->argumentLine();
    if (line == nullptr) return;
    s.argumentString = hostText(line, std::strlen(line));
    dropFinalLineFeed(s.argumentString);
}

// A null line becomes an absent text, which joinStrings leaves out; the copy is then an allocated
// empty text, where makeArgumentString leaves null.
void makeArgumentCopy() {
    const char* line = systemHost->argumentLine();
    std::string joined = joinStrings({line ? TextRef(line) : TextRef()});
    s.argumentCopy = hostText(joined.data(), joined.size());
    dropFinalLineFeed(s.argumentCopy);
}

// A failed open is not reported here; it surfaces at the first CurrentTime call, which start 21
// makes.
void openTimer() {
    s.timerHandle = systemHost->openDevice("timer.device", 1, 0);
}

void closeTimer() {
    if (s.timerHandle == nullptr) return;
    cDevice* gone = s.timerHandle;
    s.timerHandle = nullptr;
    systemHost->closeDevice(gone);
}

// Needs platformName from start 2 for the comparison and cAppHost from start 27 for the
// registration.
void startGuiHost() {
    s.isAros = std::strcmp(s.platformName, "AROS") == 0;
    // Opened without a test: the run goes on without them.
    s.commoditiesBase = systemHost->openLibrary("commodities.library", 0);
    s.iconBase = systemHost->openLibrary("icon.library", 0);
    guiAppClient = hostNew<cGuiAppClient>();
    cAppHost->registerClient(guiAppClient);
}

// The client is unregistered before it is deleted, so cAppHost is not left with a pointer to freed
// memory. This end runs before that of start 27, while cAppHost still exists.
void endGuiHost() {
    if (guiAppClient != nullptr) {
        if (cAppHost != nullptr) cAppHost->unregisterClient(guiAppClient);
        hostDelete(guiAppClient);
    }
    closeLibrary(s.iconBase);
    closeLibrary(s.commoditiesBase);
}

// A failure raises here, so start 44 does not run and no GUI client is made.
void openMuimaster() {
    s.muimasterBase = systemHost->openLibrary(s.muimasterName, 20);
    if (s.muimasterBase == nullptr) raiseError(ERR_ERR, "Failed to open muimaster.library");
}

// The table's lambdas capture nothing, which lets them convert to these plain function pointers;
// they reach the shared state through s.
struct Module {
    int start;
    const char* name;
    void (*begin)();  // null: the start only keeps texts and fixed tables
    void (*end)();    // null: the module has no end
};

// The modules in start order; the ends run in the reverse of this order.
const Module modules[moduleStartCount] = {
    {1, "runtime base", nullptr, nullptr},
    {2, "target platform", [] { s.platformName = "MorphOS"; }, nullptr},
    {3, "cMiniList", nullptr, nullptr},
    {4, "General", [] { s.mergeSortCompare = hostNew<fMergeSortCompare>(); },
     [] { hostDelete(s.mergeSortCompare); }},
    {5, "TextEditor.mcc", nullptr, nullptr},
    {6, "cMegaList", [] { s.compareMegaNodes = hostNew<fCompareMegaNodes>(); },
     [] { hostDelete(s.compareMegaNodes); }},
    {7, "dos.library name", nullptr, nullptr},
    {8, "GUI generic half",
     [] {
         // Each object is stored as soon as it is made; if a later allocation raises, the end
         // deletes the earlier ones and skips those still null.
         s.guiNotify = hostNew<funcGuiNotify>();
         s.guiListEntries = hostNew<fGuiListEntries>();
         s.guiListSort = hostNew<fGuiListSort>();
     },
     [] {
         hostDelete(s.guiListSort);
         hostDelete(s.guiListEntries);
         hostDelete(s.guiNotify);
     }},
    {9, "serial.device name", nullptr, nullptr},
    {10, "parallel.device name", nullptr, nullptr},
    {11, "timer.device name", nullptr, nullptr},
    {12, "dos.library", [] { openOrCleanup(s.dosBase, "dos.library", 39); }, [] { closeLibrary(s.dosBase); }},
    {13, "monitor names", nullptr, nullptr},
    {14, "argument string", makeArgumentString, [] { freeText(s.argumentString); }},
    {15, "cybergraphics.library name", nullptr, nullptr},
    {16, "asl.library name", nullptr, nullptr},
    {17, "pTime", openTimer, closeTimer},
    {18, "graphics.library name", nullptr, nullptr},
    {19, "argument copy", makeArgumentCopy, [] { freeText(s.argumentCopy); }},
    {20, "graphics.library", [] { openOrCleanup(s.graphicsBase, "graphics.library", 39); },
     [] { closeLibrary(s.graphicsBase); }},
    {21, "path class", [] { s.uniquePathCounter = static_cast<std::uint32_t>(CurrentTime()); }, nullptr},
    {22, "directory entry", [] { s.uniqueNameCounter = static_cast<std::uint32_t>(CurrentTime()); }, nullptr},
    {23, "path", nullptr, nullptr},
    {24, "cybergraphics.library", [] { openOrCleanup(s.cyberGraphicsBase, "cybergraphics.library", 0); },
     [] { closeLibrary(s.cyberGraphicsBase); }},
    {25, "cHostDir", nullptr, nullptr},
    {26, "cBaseFile", nullptr, nullptr},
    {27, "application", [] { cAppHost = hostNew<cApp>(); }, [] { hostDelete(cAppHost); }},
    {28, "cNumberSpace", nullptr, nullptr},
    {29, "workbench.library name", nullptr, nullptr},
    {30, "cHostFile", nullptr, nullptr},
    {31, "datatypesclass name", nullptr, nullptr},
    {32, "system class names", nullptr, nullptr},
    {33, "cDir",
     [] {
         s.recurseFile = hostNew<funcRecurseFile>();
         s.recurseDir = hostNew<funcRecurseDir>();
         s.recurseDirFailure = hostNew<funcRecurseDirFailure>();
         s.recurseDirAbort = hostNew<funcRecurseDirAbort>();
         s.dirCachedText = nullptr;
     },
     [] {
         freeText(s.dirCachedText);
         hostDelete(s.recurseDirAbort);
         hostDelete(s.recurseDirFailure);
         hostDelete(s.recurseDir);
         hostDelete(s.recurseFile);
     }},
    {34, "picture.datatype name", nullptr, nullptr},
    {35, "cFile", [] { s.lastDiskName = nullptr; }, [] { freeText(s.lastDiskName); }},
    {36, "icon.library name", nullptr, nullptr},
    {37, "intuition.library", [] { openOrCleanup(s.intuitionBase, "intuition.library", 39); },
     [] { closeLibrary(s.intuitionBase); }},
    {38, "muimaster.library name", [] { s.muimasterName = "muimaster.library"; }, nullptr},
    {39, "font attributes", nullptr, nullptr},
    {40, "Workbench start",
     [] { s.workbenchStartMessage = argumentCount == 0 ? argumentVector : nullptr; }, nullptr},
    {41, "NList.mcc name", nullptr, nullptr},
    {42, "NListview.mcc name", nullptr, nullptr},
    {43, "muimaster.library", openMuimaster, [] { closeLibrary(s.muimasterBase); }},
    {44, "GUI host half", startGuiHost, endGuiHost},
};

}  // namespace

// The host is told of each start, even one without a begin function, so it sees the numbers 1 to
// 44 when nothing raises.
void startPlatformServices() {
    for (const Module& module : modules) {
        systemHost->moduleStarting(module.start);
        if (module.begin != nullptr) module.begin();
    }
}

// Ends are numbered on their own, counting only modules that have one: start 44 is end 1, 43 is
// end 2, 37 is end 3, and start 4 is end 15.
void endPlatformServices() {
    int end = 0;
    for (int i = moduleStartCount - 1; i >= 0; --i) {
        if (modules[i].end == nullptr) continue;
        systemHost->moduleEnding(++end);
        SavedError saved = SavedError::take();
        modules[i].end();
        saved.restore();
    }
}
