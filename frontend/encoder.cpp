/*
 * Turns the window's choices into one shell command line and runs it. prepareEncoderCommand puts
 * the fixed words and the first codecs into RunState, and must come before anything is joined.
 * Each field or radio reaction then replaces one piece of that state, and encodeReaction joins the
 * pieces and runs the result. Paths are quoted when they are taken up, so joining must not quote
 * them again.
 */
#include "encoder.h"

#include <cstdint>

#include "command.h"
#include "gui.h"
#include "path.h"

const CodecEntry videoCodecs[5] = {
    {"DivX", " -ovc lavc -ffourcc DX50 "},
    {"x264",
     " -ovc x264 -x264encopts preset=veryslow:tune=film:crf=15:frameref=15:fast_pskip=0:threads=auto "},
    {"MPEG (noch nicht implementiert)", "MPEG"},
    {"MPEG2 (noch nicht implementiert)", "MPEG2"},
    {"Xvid", " -ovc xvid -xvidencopts bitrate=900 "},
};

const CodecEntry audioCodecs[5] = {
    {"MP3", "-oac mp3lame "},
    {"AAC (noch nicht implementiert)", "MP4"},
    {"PCM", "-oac pcm "},
    {"MPEG2 (noch nicht implementiert)", "MPEG2"},
    {"OGG (noch nicht implementiert)", "OGG"},
};

void prepareEncoderCommand(RunState& state) {
    for (int i = 0; i < 5; ++i) {
        state.videoChoices[i] = videoCodecs[i].label;
        state.audioChoices[i] = audioCodecs[i].label;
    }
    // Five entries fill 0 to 4; the null in slot 5 ends the list.
    state.videoChoices[5] = nullptr;
    state.audioChoices[5] = nullptr;
    state.commandHead = "mencoder ";
    state.outputOption = " -o ";
    // The window shows the first entries active, so they count from the start.
    state.videoOption = videoCodecs[0].option;
    state.audioOption = audioCodecs[0].option;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// closes, is escaped and reopens: it's becomes 'it'\''s'.
std::string quoteForShell(std::string_view path) {
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

namespace {

// A path that begins with "-" would be read by the encoder as an option;
// "./" in front names the same file.
std::string quotedFieldPath(cGuiPathString& field) {
    Text native = ExportPath(TextRef(field.getState()));
    if (!native->empty() && native->front() == '-') native->insert(0, "./");
    return quoteForShell(*native);
}

void chooseOption(cGuiRadioChoice& group, const CodecEntry (&codecs)[5], TextRef& option) {
    // An index outside 0 to 4 leaves the earlier option standing.
    auto index = static_cast<std::int16_t>(group.getState());
    if (index >= 0 && index <= 4) option = codecs[index].option;
}

// A quoted path runs on into a following word unless a blank stands between.
TextRef gapAfterPath(const Text& path, std::initializer_list<TextRef> following) {
    if (!path) return std::nullopt;
    // The first piece that is set decides. After 'a.avi', " -o " brings its own blank and needs no
    // gap, while "MPEG" gets one.
    for (const TextRef& next : following) {
        if (!next) continue;
        return next->front() == ' ' ? TextRef() : TextRef(" ");
    }
    return std::nullopt;
}

}  // namespace

void sourceReaction(RunState& state) { state.sourcePath = quotedFieldPath(*state.sourceField); }

void outputReaction(RunState& state) {
    // Option and path are kept as one piece, so without a path no lone -o reaches the line.
    state.outputPart = joinStrings({state.outputOption, quotedFieldPath(*state.outputField)});
}

void videoReaction(RunState& state) { chooseOption(*state.videoGroup, videoCodecs, state.videoOption); }

void audioReaction(RunState& state) { chooseOption(*state.audioGroup, audioCodecs, state.audioOption); }

std::string joinCommandLine(const RunState& state) {
    TextRef output = state.outputPart ? TextRef(*state.outputPart) : TextRef();
    TextRef source = state.sourcePath ? TextRef(*state.sourcePath) : TextRef();
    return joinStrings({state.commandHead, source,
                        gapAfterPath(state.sourcePath, {output, state.videoOption, state.audioOption}), output,
                        gapAfterPath(state.outputPart, {state.videoOption, state.audioOption}), state.videoOption,
                        state.audioOption});
}

void encodeReaction(RunState& state) {
    // The line is stored before it runs; the encode benchmark reads it back for its sh -c side.
    state.commandLine = joinCommandLine(state);
    runCommand(*state.commandLine);
}
