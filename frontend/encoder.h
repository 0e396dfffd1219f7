// What the front end knows of the encoder: the codec choices with their
// option texts, the command pieces the window's controls set, and the joining
// and running of the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text.h"

class cGuiItem;
class cGuiWindow;
class cGuiPathString;
class cGuiRadioChoice;
class cGuiSlider;
class cGuiButton;

struct CodecEntry {
    const char* label;
    std::string_view option;
};

extern const CodecEntry videoCodecs[5];
extern const CodecEntry audioCodecs[5];

// Everything the run's stages share, absent until a stage sets it.
struct RunState {
    // The window and its controls.
    cGuiWindow* window = nullptr;
    cGuiPathString* sourceField = nullptr;
    cGuiPathString* outputField = nullptr;
    cGuiRadioChoice* videoGroup = nullptr;
    cGuiRadioChoice* audioGroup = nullptr;
    cGuiSlider* progressSlider = nullptr;
    cGuiButton* encodeButton = nullptr;
    cGuiButton* abortButton = nullptr;

    // The event loop.
    cGuiItem* changedItem = nullptr;
    bool endLoop = false;

    // The encoder command.
    const char* videoChoices[6] = {};
    const char* audioChoices[6] = {};
    TextRef commandHead;
    TextRef outputOption;
    Text sourcePath;                 // quoted
    Text outputPart;                 // " -o " and the quoted output path
    TextRef videoOption;
    TextRef audioOption;
    Text commandLine;
};

// Fills the choice lists and sets the command head, " -o " and the option
// texts of the entries the window shows active at first.
void prepareEncoderCommand(RunState& state);

// The path as one word of a POSIX shell, every byte kept.
std::string quoteForShell(std::string_view path);

void sourceReaction(RunState& state);
void outputReaction(RunState& state);
void videoReaction(RunState& state);
void audioReaction(RunState& state);
// Joins the command line from the pieces set so far and runs it; returns
// when the encoder has ended.
void encodeReaction(RunState& state);

// The command line the pieces give now.
std::string joinCommandLine(const RunState& state);
