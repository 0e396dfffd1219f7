// The encoder command: the choice tables, the platform
// operations it calls, the reactions on the real window's items, quoting
// against the real shell, and real encodes with Debian's mencoder.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "command.h"
#include "encoder.h"
#include "error.h"
#include "gui.h"
#include "path.h"
#include "recording_encoder.h"
#include "recording_host.h"
#include "services.h"
#include "text.h"
#include "window.h"

namespace fs = std::filesystem;

namespace {

// ---- helpers

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty string, so a log that was never written reads as
    // no calls.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch directory of its own, removed at the end.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quillvex-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so the pattern holds the real
        // directory name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        // The overload with an error code reports a failed removal there and does not throw out of
        // the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Runs a program directly (no shell), its standard output captured.
std::string capture(const std::vector<std::string>& args, int* status = nullptr) {
    int out[2];
    if (::pipe(out) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv;
        // execvp wants pointers to non-const characters but does not write through them. They
        // point into args, which lives on in the child until the program is replaced.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    // The read gives 0 only when no write end of the pipe is left open, which is why the parent
    // closes its own first. The output is drained before the wait, since a child that fills the
    // pipe would otherwise block and never end.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int st = 0;
    ::waitpid(child, &st, 0);
    // This is the raw status from waitpid, not the exit code: an exit with 1 arrives as 256, and 0
    // stands for a normal exit with 0.
    if (status != nullptr) *status = st;
    return text;
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    // Empty entries, as in "/bin::/usr/bin", are passed over, although a shell would take them as
    // the current directory.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// The recording encoder's log: each argument followed by a byte 0, each call
// closed by a line feed. Split at the bytes 0, one call with n arguments gives
// those n and then "\n" alone.
std::vector<std::string> loggedPieces(const std::string& log) {
    // Fits a log of one call. With two calls the line feed sticks to the next call's first
    // argument: "a", 0, line feed, "b", 0, line feed gives "a", "\nb" and "\n". An empty argument
    // gives an empty piece.
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (std::size_t zero; (zero = log.find('\0', begin)) != std::string::npos; begin = zero + 1)
        pieces.push_back(log.substr(begin, zero - begin));
    pieces.push_back(log.substr(begin));
    return pieces;
}

std::string visible(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // The backslash is escaped too, so a real line feed (\x0A) cannot be mistaken for the four
        // characters that spell it. The unsigned type keeps bytes from 128 up at two hex digits.
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// The log of calls made with these arguments, one call each, in order.
std::string logOf(const std::vector<std::vector<std::string>>& calls) {
    std::string log;
    for (const auto& call : calls) {
        // The single character '\0' is appended as a byte. As a string literal "\0" it would count
        // as empty and add nothing.
        for (const std::string& a : call) log += a + '\0';
        log += '\n';
    }
    return log;
}

// ---- the tables and the preparation

TEST(ChoiceTables, LabelsAndOptionTextsExactly) {
    struct Entry {
        const char* label;
        const char* option;
        // Counts the blanks at the ends, which separate the option from its neighbours on the
        // command line: " -ovc lavc -ffourcc DX50 " is 25 with one blank on either side.
        std::size_t length;
    };
    const Entry video[5] = {
        {"DivX", " -ovc lavc -ffourcc DX50 ", 25},
        {"x264",
         " -ovc x264 -x264encopts preset=veryslow:tune=film:crf=15:frameref=15:fast_pskip=0:threads=auto ", 95},
        {"MPEG (noch nicht implementiert)", "MPEG", 4},
        {"MPEG2 (noch nicht implementiert)", "MPEG2", 5},
        {"Xvid", " -ovc xvid -xvidencopts bitrate=900 ", 36},
    };
    const Entry audio[5] = {
        {"MP3", "-oac mp3lame ", 13},
        {"AAC (noch nicht implementiert)", "MP4", 3},
        {"PCM", "-oac pcm ", 9},
        {"MPEG2 (noch nicht implementiert)", "MPEG2", 5},
        {"OGG (noch nicht implementiert)", "OGG", 3},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(videoCodecs[i].label, video[i].label);
        EXPECT_EQ(videoCodecs[i].option, video[i].option);
        EXPECT_EQ(videoCodecs[i].option.size(), video[i].length);
        EXPECT_STREQ(audioCodecs[i].label, audio[i].label);
        EXPECT_EQ(audioCodecs[i].option, audio[i].option);
        EXPECT_EQ(audioCodecs[i].option.size(), audio[i].length);
    }
}

TEST(Preparation, FillsTheListsTheFixedTextsAndTheActiveEntries) {
    RunState state;
    prepareEncoderCommand(state);
    for (int i = 0; i < 5; ++i) {
        // Both sides are char pointers, so EXPECT_EQ compares addresses and not the characters.
        EXPECT_EQ(state.videoChoices[i], videoCodecs[i].label);  // referred to, not copied
        EXPECT_EQ(state.audioChoices[i], audioCodecs[i].label);
    }
    EXPECT_EQ(state.videoChoices[5], nullptr);
    EXPECT_EQ(state.audioChoices[5], nullptr);
    EXPECT_EQ(state.commandHead, "mencoder ");
    EXPECT_EQ(state.outputOption, " -o ");
    // The entries the window shows active count from the start.
    EXPECT_EQ(state.videoOption, " -ovc lavc -ffourcc DX50 ");
    EXPECT_EQ(state.audioOption, "-oac mp3lame ");
    EXPECT_FALSE(state.sourcePath);
    EXPECT_FALSE(state.outputPart);
    EXPECT_FALSE(state.commandLine);
    // Two blanks follow "mencoder", one from the head and one from the video option. The shell
    // takes them as one separator, but the comparison is exact.
    EXPECT_EQ(joinCommandLine(state), "mencoder  -ovc lavc -ffourcc DX50 -oac mp3lame ");
}

// ---- the platform operations

TEST(ExportPath, GivesTheNativeForm) {
    struct Case {
        TextRef in;
        Text out;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", ""},
        {"in.mp4", "in.mp4"},
        {"dir/", "dir"},
        {"/home/user/videos/", "/home/user/videos"},
        {"a//", "a/"},  // one "/" only
        {"/", "/"},
        {"it's a \"path\"; $x", "it's a \"path\"; $x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in ? visible(std::string(*c.in)) : "absent");
        EXPECT_EQ(ExportPath(c.in), c.out);
    }
}

TEST(ExportPath, AByteZeroIsAnInvalidPath) {
    errorCode = 0;
    errorInfo = {};
    using namespace std::string_literals;
    // The s suffix keeps all eight characters. As a plain literal the text would end at the byte 0
    // and arrive as the valid path "dir".
    EXPECT_THROW(ExportPath("dir\0name"s), cException);
    EXPECT_EQ(errorCode, 0x455055);
    EXPECT_STREQ(errorInfo.text, "cPath(); ExportPath(); path is invalid");
}

TEST(JoinStrings, SkipsAbsentTextsAndHasTheSummedLength) {
    EXPECT_EQ(joinStrings({}), "");
    EXPECT_EQ(joinStrings({std::nullopt}), "");
    EXPECT_EQ(joinStrings({"mencoder ", std::nullopt, "", " -o ", std::nullopt, "'x'"}), "mencoder  -o 'x'");
    // Two, three and one characters make 6, and the absent text adds nothing.
    std::string joined = joinStrings({"ab", std::nullopt, "cde", "f"});
    EXPECT_EQ(joined, "abcdef");
    EXPECT_EQ(joined.size(), 6u);
}

TEST(JoinStrings, TakesNineteenTextsAndRaisesForMore) {
    TextRef t = "x";
    EXPECT_EQ(joinStrings({t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t}), std::string(19, 'x'));
    // errorCode is process-wide and keeps its value between tests, so it is cleared first.
    // Otherwise a code left from an earlier raise could satisfy the check below.
    errorCode = 0;
    EXPECT_THROW(joinStrings({t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t}), cException);
    EXPECT_EQ(errorCode, ERR_EPU);
}

TEST(QuoteForShell, SingleQuotesAroundAndEachInnerQuoteEscaped) {
    // Inside single quotes the shell gives no character a meaning except the quote itself. An
    // inner quote therefore closes the text, stands alone behind a backslash and opens the text
    // again: it's becomes 'it', \' and 's' written together, which the shell joins into one word.
    const std::pair<const char*, const char*> cases[] = {
        {"", "''"},
        {"out.avi", "'out.avi'"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"'", "''\\'''"},
        {"\"$x`;\\", "'\"$x`;\\'"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(quoteForShell(in), out) << in;
}

TEST(RunCommand, FalseOnlyForResult127OrMinus1) {
    // Other failures of the command still count as run: "exit 3" gives true, and so does a shell
    // killed by a signal. A shell reports 127 itself when it cannot find the command, so the
    // unknown name and "exit 127" look the same.
    const std::pair<const char*, bool> cases[] = {
        {"exit 0", true},
        {"exit 3", true},
        {"exit 127", false},
        {"quillvex-no-such-command-here 2>/dev/null", false},
        {"kill -9 $$", true},
    };
    for (const auto& [line, result] : cases) EXPECT_EQ(runCommand(line), result) << line;
}

// ---- the reactions on the real window

class WindowTest : public testing::Test {
protected:
    void SetUp() override { startWithMainWindow(state); }
    void TearDown() override {
        // The services must end before the reset, which overwrites them with an empty
        // PlatformServices. The host is a member, so it is still installed during this and is
        // destroyed later.
        endPlatformServices();
        resetPlatformState();
    }

    void source(const std::string& text) {
        // The text goes into the real line edit and the reaction is then called directly, with no
        // event loop in between. The reaction must find the text through the state's field.
        state.sourceField->lineEdit()->setText(QString::fromStdString(text));
        sourceReaction(state);
    }
    void output(const std::string& text) {
        state.outputField->lineEdit()->setText(QString::fromStdString(text));
        outputReaction(state);
    }
    void video(int index) {
        // The buttons are looked up by id, so the index must be an id in the group; button() gives
        // null for an unknown one. In an exclusive group, checking one button unchecks the one
        // before.
        state.videoGroup->buttons()->button(index)->setChecked(true);
        videoReaction(state);
    }
    void audio(int index) {
        state.audioGroup->buttons()->button(index)->setChecked(true);
        audioReaction(state);
    }

    // Constructed before SetUp runs, so the platform starts on this host. It is declared before
    // the state and therefore outlives it.
    RecordingHost host;
    RunState state;
};

// The recording encoder first on PATH as "mencoder", and an "xcalc" that
// leaves a marker, so that a command that runs anything else shows it.
class RecorderTest : public WindowTest {
protected:
    void SetUp() override {
        // The stream is a temporary and closes at the end of this statement. The script is thus
        // complete, and no longer open for writing, before a shell could start it.
        std::ofstream(encoder.dir() / "xcalc") << "#!/bin/sh\ntouch '" << marker().string() << "'\n";
        fs::permissions(encoder.dir() / "xcalc", fs::perms::owner_all);
        WindowTest::SetUp();
    }
    fs::path log() const { return encoder.log(); }
    fs::path marker() const { return encoder.dir() / "marker"; }

    // Its constructor changes PATH before SetUp and its destructor restores it after TearDown, so
    // each command a test runs finds the recorder and the xcalc script first.
    RecordingEncoder encoder;
};

// One action of a user as data. Only the field that fits the kind is read: text for 's' and 'o',
// index for 'v' and 'a'. The functions below fill the other with 0 or null.
struct Step {
    char kind;  // 's' source, 'o' output, 'v' video, 'a' audio
    const char* text;
    int index;
};
Step src(const char* t) { return {'s', t, 0}; }
Step out(const char* t) { return {'o', t, 0}; }
Step vid(int i) { return {'v', nullptr, i}; }
Step aud(int i) { return {'a', nullptr, i}; }

struct SequenceCase {
    const char* what;
    std::vector<Step> steps;  // an Encode press is added at the end
    const char* line;
};

// Expands to two list elements, so {BOTH, vid(1)} is a sequence of three steps. The two macros
// after it are string literals, which join with the literals next to them.
#define BOTH src("in.mp4"), out("out.avi")
#define HEAD_BOTH "mencoder 'in.mp4' -o 'out.avi'"
#define X264 " -ovc x264 -x264encopts preset=veryslow:tune=film:crf=15:frameref=15:fast_pskip=0:threads=auto "

// The blanks in the expected lines count. A quoted path gets a blank after it only if the next
// piece does not begin with one: 'out.avi' before " -ovc" keeps that single blank, and before
// "MPEG" one is added. Between two option texts none is added, hence "MPEG-oac" and "MPEGMP4".
const SequenceCase sequences[] = {
    {"none", {}, "mencoder  -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"output only", {out("out.avi")}, "mencoder  -o 'out.avi' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"source only", {src("in.mp4")}, "mencoder 'in.mp4' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"both paths", {BOTH}, HEAD_BOTH " -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"both paths, output first", {out("out.avi"), src("in.mp4")}, HEAD_BOTH " -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"video 0", {BOTH, vid(0)}, HEAD_BOTH " -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"video 1", {BOTH, vid(1)}, HEAD_BOTH X264 "-oac mp3lame "},
    {"video 2, bare, after a path", {BOTH, vid(2)}, HEAD_BOTH " MPEG-oac mp3lame "},
    {"video 3, bare, after a path", {BOTH, vid(3)}, HEAD_BOTH " MPEG2-oac mp3lame "},
    {"video 4", {BOTH, vid(4)}, HEAD_BOTH " -ovc xvid -xvidencopts bitrate=900 -oac mp3lame "},
    {"audio 0", {BOTH, aud(0)}, HEAD_BOTH " -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"audio 1", {BOTH, aud(1)}, HEAD_BOTH " -ovc lavc -ffourcc DX50 MP4"},
    {"audio 2", {BOTH, aud(2)}, HEAD_BOTH " -ovc lavc -ffourcc DX50 -oac pcm "},
    {"audio 3", {BOTH, aud(3)}, HEAD_BOTH " -ovc lavc -ffourcc DX50 MPEG2"},
    {"audio 4", {BOTH, aud(4)}, HEAD_BOTH " -ovc lavc -ffourcc DX50 OGG"},
    {"fourth entries of both", {BOTH, vid(3), aud(3)}, HEAD_BOTH " MPEG2MPEG2"},
    {"bare after bare", {BOTH, vid(2), aud(1)}, HEAD_BOTH " MPEGMP4"},
    {"x264 with PCM", {BOTH, vid(1), aud(2)}, HEAD_BOTH X264 "-oac pcm "},
    {"Xvid with OGG", {BOTH, aud(4), vid(4)}, HEAD_BOTH " -ovc xvid -xvidencopts bitrate=900 OGG"},
    {"bare video after the source alone", {src("in.mp4"), vid(3)}, "mencoder 'in.mp4' MPEG2-oac mp3lame "},
    {"bare video with no path", {vid(2), aud(4)}, "mencoder MPEGOGG"},
    {"the last choice counts", {BOTH, vid(1), aud(2), vid(4), aud(0)},
     HEAD_BOTH " -ovc xvid -xvidencopts bitrate=900 -oac mp3lame "},
    {"second change of the source", {src("first.mp4"), out("out.avi"), src("second.mp4")},
     "mencoder 'second.mp4' -o 'out.avi' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"second change of the output", {src("in.mp4"), out("first.avi"), out("second.avi")},
     "mencoder 'in.mp4' -o 'second.avi' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"a trailing / is removed", {src("videos/"), out("/tmp/out/")},
     "mencoder 'videos' -o '/tmp/out' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"the root / is kept", {src("/"), out("/")}, "mencoder '/' -o '/' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"empty fields give empty arguments", {src(""), out("")},
     "mencoder '' -o '' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"a leading dash gets ./ in front", {src("-o"), out("--x.avi")},
     "mencoder './-o' -o './--x.avi' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"a dash further on is kept", {src("a-o"), out(" -x.avi")},
     "mencoder 'a-o' -o ' -x.avi' -ovc lavc -ffourcc DX50 -oac mp3lame "},
    {"quotes and blanks", {src("it's in.mp4"), out("a \"b\" c.avi")},
     "mencoder 'it'\\''s in.mp4' -o 'a \"b\" c.avi' -ovc lavc -ffourcc DX50 -oac mp3lame "},
};

TEST_F(RecorderTest, SequencesOfReactionsGiveTheExactCommandLine) {
    for (const SequenceCase& c : sequences) {
        SCOPED_TRACE(c.what);
        // Each case needs a new window and state. GoogleTest has already run SetUp once, so the
        // loop tears down first, and the last case's window is left for the final TearDown. The
        // calls name WindowTest, so the xcalc script is not written again.
        WindowTest::TearDown();
        // Leaves only this case's call to be counted below. Removing a log that does not exist yet
        // is no error.
        fs::remove(log());
        WindowTest::SetUp();
        EXPECT_FALSE(state.commandLine);
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case 's': source(s.text); break;
                case 'o': output(s.text); break;
                case 'v': video(s.index); break;
                case 'a': audio(s.index); break;
            }
        }
        // Checked before the press and again after it, so a wrong join can be told from a press
        // that stores something else.
        EXPECT_EQ(joinCommandLine(state), c.line);
        encodeReaction(state);
        EXPECT_EQ(state.commandLine, c.line);
        std::string log = readFile(this->log());
        // The recorder closes each call with a line feed and no path in the table contains one, so
        // the line feeds count the calls.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one call of the encoder: " << visible(log);
    }
    EXPECT_FALSE(fs::exists(marker()));
}

// The blank after a quoted path on its own: an audio text right after it gets one
// (the reactions cannot make the video text absent again, so set it here).
TEST(JoinCommandLine, ABlankBetweenAPathAndAPieceWithoutOne) {
    RunState state;
    prepareEncoderCommand(state);
    // With this text absent, the audio option, which has no blank in front, comes right after the
    // quoted output path. The two blanks after "mencoder" are the head's own and the one that
    // begins the output part.
    state.videoOption.reset();
    state.outputPart = " -o 'out.avi'";
    EXPECT_EQ(joinCommandLine(state), "mencoder  -o 'out.avi' -oac mp3lame ");
    state.sourcePath = "'in.mp4'";
    state.outputPart.reset();
    state.audioOption = audioCodecs[4].option;
    EXPECT_EQ(joinCommandLine(state), "mencoder 'in.mp4' OGG");
    state.audioOption.reset();
    // Nothing follows the path here, so no blank is added at the end.
    EXPECT_EQ(joinCommandLine(state), "mencoder 'in.mp4'");
}

TEST_F(RecorderTest, TwoPressesRunTheSameLineTwice) {
    source("in.mp4");
    output("out.avi");
    video(4);
    audio(2);
    encodeReaction(state);
    // A copy, since the second press stores its own line in the same place.
    Text first = state.commandLine;
    encodeReaction(state);
    EXPECT_EQ(state.commandLine, first);
    EXPECT_EQ(state.commandLine, HEAD_BOTH " -ovc xvid -xvidencopts bitrate=900 -oac pcm ");
    std::vector<std::string> args = {"in.mp4", "-o", "out.avi", "-ovc", "xvid", "-xvidencopts", "bitrate=900",
                                     "-oac", "pcm"};
    EXPECT_EQ(visible(readFile(log())), visible(logOf({args, args})));
}

TEST_F(WindowTest, AnIndexOutsideTheTableLeavesTheOptionText) {
    // Seven entries: indices 5 and 6 stand for nothing.
    static const char* const seven[] = {"0", "1", "2", "3", "4", "5", "6", nullptr};
    // A second window beside the main one. Only its groups are put into the state, so the path
    // fields are still those of the main window.
    cGuiWindow* window = CreateGuiWindow("Seven");
    window->beginGroupVertical();
    cGuiRadioChoice* videoSeven = window->addRadioChoice(nullptr, seven);
    cGuiRadioChoice* audioSeven = window->addRadioChoice(nullptr, seven);
    window->endGroup();
    window->build(true);
    state.videoGroup = videoSeven;
    state.audioGroup = audioSeven;
    source("in.mp4");
    output("out.avi");
    // These set texts other than the defaults first. A reaction that fell back to entry 0 for an
    // unknown index would then show in the line.
    video(2);
    audio(4);
    video(5);
    audio(6);
    EXPECT_EQ(joinCommandLine(state), HEAD_BOTH " MPEGOGG");
    video(6);
    audio(5);
    EXPECT_EQ(joinCommandLine(state), HEAD_BOTH " MPEGOGG");

    // No entry active: the group reports -1.
    for (cGuiRadioChoice* group : {videoSeven, audioSeven}) {
        // Qt does not let the checked button of an exclusive group be unchecked, so the rule is
        // lifted for the loop and set again after it.
        group->buttons()->setExclusive(false);
        for (QAbstractButton* b : group->buttons()->buttons()) b->setChecked(false);
        group->buttons()->setExclusive(true);
        ASSERT_EQ(group->getState(), -1);
    }
    videoReaction(state);
    audioReaction(state);
    EXPECT_EQ(joinCommandLine(state), HEAD_BOTH " MPEGOGG");
}

// ---- quoting against the real shell

TEST_F(RecorderTest, EveryPathArrivesAsOneArgumentByteForByte) {
    const unsigned seed = 20260101;
    SCOPED_TRACE("random paths from seed " + std::to_string(seed));
    // The standard fixes the numbers mt19937 gives for a seed, and they are used directly with %.
    // A distribution class may differ between libraries and would make the paths differ too.
    std::mt19937 random(seed);
    const std::string meaningful = " \t\n'\"$`;\\|&()<>*?[]{}~#!=%^";
    // Some paths contain this name in a touch command, so a path the shell ran instead of passing
    // on would leave the marker file.
    const std::string m = marker().string();
    std::vector<std::string> paths = {
        "aaa\";xcalc;\".avi",
        "aaa$(xcalc).mp4",
        " if i had $100000.flac",
        "$(touch " + m + ")",
        "`touch " + m + "`",
        "'; touch " + m + "; '",
        "\"; touch " + m + "; \"",
        "'\\''; xcalc #",
        "\n\nxcalc\n",
        "'",
        "''",
        "\\",
        "",
    };
    for (int i = 0; i < 300; ++i) {
        std::string p;
        // One to 24 characters; the empty path is in the fixed list above.
        std::size_t length = 1 + random() % 24;
        for (std::size_t k = 0; k < length; ++k) {
            // About half of the characters come from those with a meaning to the shell, the others
            // from the bytes 1 to 255. Byte 0 is left out because it ends a program argument and
            // cannot be inside one.
            if (random() % 2 == 0)
                p += meaningful[random() % meaningful.size()];
            else
                p += static_cast<char>(1 + random() % 255);
        }
        paths.push_back(p);
    }
    // A few commands, each starting the recording encoder once.
    const std::size_t perCommand = 80;
    // The 13 fixed and 300 random paths make 313, so four commands run, with 80, 80, 80 and 73
    // arguments. The min keeps the last part within the list.
    for (std::size_t first = 0; first < paths.size(); first += perCommand) {
        std::vector<std::string> part(paths.begin() + static_cast<long>(first),
                                      paths.begin() + static_cast<long>(std::min(first + perCommand, paths.size())));
        std::string line = "mencoder";
        for (const std::string& p : part) line = joinStrings({line, " ", quoteForShell(p)});
        fs::remove(log());
        EXPECT_TRUE(runCommand(line));
        std::vector<std::string> got = loggedPieces(readFile(log()));
        std::vector<std::string> want = part;
        want.emplace_back("\n");  // the one call's end, and nothing after it
        // An assertion that stops the test, because the loop below reads got at each index of
        // want. A path split in two or a second call changes the number of pieces.
        ASSERT_EQ(got.size(), want.size()) << "paths " << first << "...: not one argument each, or not one call";
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(visible(got[k]), visible(want[k])) << "path " << first + k;
    }
    EXPECT_FALSE(fs::exists(marker())) << "something else ran";
}

TEST_F(RecorderTest, PathsFromTheFieldsArriveUnchanged) {
    const std::string m = marker().string();
    const std::pair<std::string, std::string> pairs[] = {
        {"aaa\";xcalc;\".avi", "aaa$(xcalc).mp4"},
        {" if i had $100000.flac", "it's `xcalc`; a \\ \"test\" $(touch " + m + ").avi"},
    };
    // The log is not removed between the presses, so both calls are compared at the end, in order.
    // None of these paths begins with a dash or ends with "/", which would change them on the way.
    std::vector<std::vector<std::string>> calls;
    for (const auto& [in, outPath] : pairs) {
        source(in);
        output(outPath);
        encodeReaction(state);
        calls.push_back({in, "-o", outPath, "-ovc", "lavc", "-ffourcc", "DX50", "-oac", "mp3lame"});
    }
    EXPECT_EQ(visible(readFile(log())), visible(logOf(calls)));
    EXPECT_FALSE(fs::exists(marker())) << "something else ran";
}

// ---- real encodes

struct EncodeCase {
    // Also the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    // Indices into videoCodecs and audioCodecs; the two names after them are what ffprobe calls
    // the results.
    int video, audio;
    const char* videoCodec;
    const char* audioCodec;
};

// Three video and two audio entries whose texts are real options; the others are bare words such
// as "MPEG2". DivX and Xvid both expect "mpeg4", since ffprobe names the coding format and not the
// encoder, so the probe cannot tell those two apart.
const EncodeCase encodes[] = {
    {"DivX_MP3", 0, 0, "mpeg4", "mp3"}, {"DivX_PCM", 0, 2, "mpeg4", "pcm_s16le"},
    {"x264_MP3", 1, 0, "h264", "mp3"},  {"x264_PCM", 1, 2, "h264", "pcm_s16le"},
    {"Xvid_MP3", 4, 0, "mpeg4", "mp3"}, {"Xvid_PCM", 4, 2, "mpeg4", "pcm_s16le"},
};

// GoogleTest finds this by the argument's type and prints the name. Without it a failure would
// show the bytes of the struct.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

// The real encoder on a clip of its own.
class RealEncoderTest : public WindowTest {
protected:
    void SetUp() override {
        // A missing tool ends SetUp here, and GoogleTest then leaves out the test body, so the
        // test counts as failed and not as skipped.
        for (const char* tool : {"mencoder", "ffmpeg", "ffprobe"}) ASSERT_TRUE(onPath(tool)) << tool << " is not installed";
        WindowTest::SetUp();
    }

    // A 2-second clip with picture and sound.
    static void makeClip(const fs::path& clip) {
        int status = 0;
        capture({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                 "testsrc=duration=2:size=160x120:rate=25", "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "mpeg4",
                 "-c:a", "pcm_s16le", "-shortest", clip.string()},
                &status);
        // An ASSERT returns only from the function it stands in, so callers wrap makeClip in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(status, 0) << "ffmpeg could not make the clip";
    }

    // Presses Encode with the encoder's chatter going to a file, shown when
    // a test fails.
    void encodeQuietly(const fs::path& chatter) {
        // Text still buffered belongs to the test's own output and must leave before descriptor 1
        // changes. The encoder inherits the changed descriptors 1 and 2, so they must be in place
        // before the press.
        std::fflush(nullptr);
        int savedOut = ::dup(1), savedErr = ::dup(2);
        int file = ::open(chatter.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 1);
        ::dup2(file, 2);
        encodeReaction(state);
        // Whatever this process buffered during the press goes to the file before the old
        // descriptors come back.
        std::fflush(nullptr);
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        ::close(file);
        ::close(savedOut);
        ::close(savedErr);
    }
};

class EncodeTest : public RealEncoderTest, public testing::WithParamInterface<EncodeCase> {};

std::string probe(const fs::path& file, const char* stream) {
    // The stream is given as "v:0" or "a:0", the first of its kind. ffprobe prints the bare codec
    // name and a line end, "mpeg4\n", which is trimmed to "mpeg4". A file it cannot read gives an
    // empty name, which matches no expected codec.
    std::string name = capture({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                "stream=codec_name", "-of", "default=noprint_wrappers=1:nokey=1", file.string()});
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

TEST_P(EncodeTest, MencoderWritesTheChosenCodecs) {
    const EncodeCase& c = GetParam();
    TempDir dir;
    // Both names hold a blank and a quote, so the real encoder finds its files only if the quoting
    // works.
    fs::path clip = dir.path / "it's a clip.avi";
    fs::path encoded = dir.path / (std::string("out put's ") + c.name + ".avi");
    ASSERT_NO_FATAL_FAILURE(makeClip(clip));

    source(clip.string());
    output(encoded.string());
    video(c.video);
    audio(c.audio);
    fs::path chatter = dir.path / "mencoder.txt";
    encodeQuietly(chatter);

    ASSERT_TRUE(fs::exists(encoded)) << *state.commandLine << "\n" << readFile(chatter);
    EXPECT_EQ(probe(encoded, "v:0"), c.videoCodec) << *state.commandLine << "\n" << readFile(chatter);
    EXPECT_EQ(probe(encoded, "a:0"), c.audioCodec) << *state.commandLine << "\n" << readFile(chatter);
    // Nothing but the clip, the output and the chatter.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path)) files.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order. Sorted by bytes the names begin with "i", "m" and
    // "o", the order of the expected list.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"it's a clip.avi", "mencoder.txt", encoded.filename().string()}));
}

INSTANTIATE_TEST_SUITE_P(SixPairs, EncodeTest, testing::ValuesIn(encodes),
                         [](const testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

// Relative paths that begin with "-", in a directory of their own: a source
// named like the output option stays as it was (also when the output names
// an earlier encode, which the encoder could read instead), and an output
// named like an option is written as that file.
TEST_F(RealEncoderTest, PathsThatBeginWithADashAreFilesNotOptions) {
    const std::pair<const char*, const char*> cases[] = {{"-o", "old.avi"}, {"in.avi", "-x.avi"}};
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(std::string(in) + " to " + out);
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(makeClip(dir.path / "clip.avi"));
        // The copy must come before the rename, which takes clip.avi away. In the first case it
        // puts an earlier encode named old.avi in place.
        fs::copy_file(dir.path / "clip.avi", dir.path / out);
        fs::rename(dir.path / "clip.avi", dir.path / in);
        std::string clip = readFile(dir.path / in);
        // The names are relative, so the encoder must start in this directory. The current
        // directory belongs to the whole process and is put back before TempDir removes this one.
        fs::path before = fs::current_path();
        fs::current_path(dir.path);
        source(in);
        output(out);
        encodeQuietly(dir.path / "mencoder.txt");
        fs::current_path(before);
        // Compared inside EXPECT_TRUE, so a failure prints the message and not two whole video
        // files.
        EXPECT_TRUE(readFile(dir.path / in) == clip) << "the source was changed";
        EXPECT_EQ(probe(dir.path / out, "v:0"), "mpeg4") << *state.commandLine << "\n" << readFile(dir.path / "mencoder.txt");
    }
}

}  // namespace
