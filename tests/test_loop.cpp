// The event loop on the real widgets: user actions are queued with QTest
// before the loop runs (or from a timer while it waits), and a recording
// encoder first on PATH shows exactly what was run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "encoder.h"
#include "error.h"
#include "gui.h"
#include "loop.h"
#include "recording_encoder.h"
#include "recording_host.h"
#include "run.h"
#include "services.h"
#include "window.h"

namespace {

const Arguments divx = {"-ovc", "lavc", "-ffourcc", "DX50"};
const Arguments x264 = {"-ovc", "x264",
                        "-x264encopts", "preset=veryslow:tune=film:crf=15:frameref=15:fast_pskip=0:threads=auto"};
const Arguments xvid = {"-ovc", "xvid", "-xvidencopts", "bitrate=900"};
const Arguments mp3 = {"-oac", "mp3lame"};
const Arguments pcm = {"-oac", "pcm"};

Arguments operator+(Arguments a, const Arguments& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

char programName[] = "/usr/local/bin/quillvex";
char* programArguments[] = {programName, nullptr};

class LoopTest : public testing::Test {
public:
    void SetUp() override {
        startWithMainWindow(state);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        ASSERT_EQ(guiAppClient->queuedReports(), 0u) << "opening the window reports nothing";
        // A loop that a test left without a close would wait for ever.
        QTimer::singleShot(std::chrono::seconds(60), [this] {
            ADD_FAILURE() << "the loop was still waiting after 60 s";
            window()->close();
        });
    }

    void TearDown() override { endPlatformServices(); }

    QWidget* window() const { return state.window->widget(); }
    QLineEdit* source() const { return state.sourceField->lineEdit(); }
    QLineEdit* output() const { return state.outputField->lineEdit(); }
    QAbstractButton* video(int i) const { return state.videoGroup->buttons()->button(i); }
    QAbstractButton* audio(int i) const { return state.audioGroup->buttons()->button(i); }
    QPushButton* encode() const { return state.encodeButton->button(); }
    QPushButton* abort() const { return state.abortButton->button(); }
    QSlider* slider() const { return state.progressSlider->slider(); }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // On the radio button's indicator, which is inside its click area
    // however wide the layout makes the button.
    static void pick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
    // Clicks into the field, which takes the keyboard, and types.
    static void typeInto(QLineEdit* edit, const char* text) {
        click(edit);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    static void pressReturn(QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }
    void closeWindow() const { window()->close(); }

    // Opens the field's file requester and gives it the keyboard.
    void openRequester(QLineEdit* field, QFileDialog*& dialog) const {
        QToolButton* opener = field->parentWidget()->findChild<QToolButton*>();
        ASSERT_NE(opener, nullptr);
        click(opener);
        dialog = window()->findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), "Select File");
        // The offscreen platform moves no activation between windows; a
        // desktop gives the dialog the keyboard, and the dialog's completion
        // behaves as it does for a user only with the keyboard in its field.
        QApplication::setActiveWindow(dialog);
    }

    // Once the requester has closed, the keyboard goes back to the window.
    void backFromRequester(QFileDialog* dialog, QLineEdit* field) const {
        ASSERT_FALSE(dialog->isVisible());
        // The dialog deletes itself later; let that happen outside the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Back in the window, the keyboard is where it was: in the field.
        QApplication::setActiveWindow(window());
        ASSERT_EQ(QApplication::focusWidget(), field);
    }

    // Opens the field's file requester and confirms the path typed into its
    // file name field with Return.
    void chooseInRequester(QLineEdit* field, const std::string& path) const {
        QFileDialog* dialog = nullptr;
        openRequester(field, dialog);
        if (dialog == nullptr) return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, QString::fromStdString(path));
        QTest::keyClick(name, Qt::Key_Return);
        backFromRequester(dialog, field);
    }

    // Opens the field's file requester and cancels it with Escape.
    void cancelRequester(QLineEdit* field) const {
        QFileDialog* dialog = nullptr;
        openRequester(field, dialog);
        if (dialog == nullptr) return;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        backFromRequester(dialog, field);
    }

    // The items of the queued reports, taken off the queue.
    std::vector<cGuiItem*> takeReports() const {
        std::vector<cGuiItem*> items;
        while (auto report = guiAppClient->takeReport()) items.push_back(report->item);
        return items;
    }

    RecordingEncoder encoder;
    RecordingHost host;
    RunState state;
};

TEST_F(LoopTest, CloseAtTheFirstWaitEndsAfterOneTurnWithoutAReaction) {
    closeWindow();
    runEventLoop(state);

    EXPECT_TRUE(encoder.calls().empty());
    EXPECT_FALSE(state.sourcePath);
    EXPECT_FALSE(state.outputPart);
    EXPECT_FALSE(state.commandLine);
    EXPECT_EQ(state.changedItem, nullptr);
    EXPECT_TRUE(state.window->isOpen()) << "the loop leaves closing to the run";
    EXPECT_FALSE(state.window->getCloseRequest(true)) << "the close request is read once and cleared";
}

TEST_F(LoopTest, QueuedReportsAreHandledInOrderOnePerTurnBeforeTheClose) {
    typeInto(source(), "in put.avi");
    pressReturn(source());
    click(encode());
    typeInto(output(), "it's out.avi");
    pressReturn(output());
    pick(video(1));
    pick(audio(2));
    click(encode());
    closeWindow();
    click(encode());  // after the close: never handled
    ASSERT_EQ(guiAppClient->queuedReports(), 8u);

    runEventLoop(state);

    // The first press sees only what was handled before it: the source, the
    // first entries; the output and the new entries come after it.
    EXPECT_EQ(encoder.calls(), (Calls{Arguments{"in put.avi"} + divx + mp3,
                                      Arguments{"in put.avi", "-o", "it's out.avi"} + x264 + pcm}));
    EXPECT_EQ(guiAppClient->queuedReports(), 1u) << "the press queued after the close stays unhandled";
}

TEST_F(LoopTest, CloseEndsTheLoopWithPiecesSetWithoutRunningTheCommand) {
    typeInto(source(), "a.avi");
    pressReturn(source());
    typeInto(output(), "b.avi");
    pressReturn(output());
    pick(video(4));
    closeWindow();

    runEventLoop(state);

    EXPECT_TRUE(encoder.calls().empty());
    EXPECT_FALSE(state.commandLine);
    EXPECT_EQ(joinCommandLine(state), "mencoder 'a.avi' -o 'b.avi' -ovc xvid -xvidencopts bitrate=900 -oac mp3lame ");
}

TEST_F(LoopTest, AKillCommandLeavesTheWindowAndTheLoopWaitsAgain) {
    guiAppClient->brokerCommand(CxCommand::kill);
    bool waitedAgain = false;
    // Runs only inside a wait with nothing queued, so after the kill's turn.
    QTimer::singleShot(0, [&] {
        waitedAgain = true;
        EXPECT_TRUE(state.window->isOpen());
        EXPECT_TRUE(window()->isVisible());
        click(encode());
        closeWindow();
    });

    runEventLoop(state);

    EXPECT_TRUE(waitedAgain);
    EXPECT_EQ(encoder.calls(), (Calls{divx + mp3}));
    EXPECT_TRUE(cAppHost->quitRequest) << "set by the kill, read by nobody";
}

TEST_F(LoopTest, AbortAndSliderDragsChangeNothing) {
    typeInto(source(), "in.avi");
    pressReturn(source());
    click(abort());
    click(encode());
    click(abort());
    std::size_t before = guiAppClient->queuedReports();
    QPoint start(4, slider()->height() / 2);
    QTest::mousePress(slider(), Qt::LeftButton, {}, start);
    for (int x = 20; x < slider()->width(); x += 20) QTest::mouseMove(slider(), QPoint(x, slider()->height() / 2));
    QTest::mouseRelease(slider(), Qt::LeftButton, {}, QPoint(slider()->width() - 1, slider()->height() / 2));
    ASSERT_GE(guiAppClient->queuedReports() - before, 3u) << "the drag sets several values";
    ASSERT_GT(slider()->value(), 0);
    click(encode());
    click(abort());
    closeWindow();

    runEventLoop(state);

    Arguments run = Arguments{"in.avi"} + divx + mp3;
    EXPECT_EQ(encoder.calls(), (Calls{run, run}));
    EXPECT_EQ(joinCommandLine(state), "mencoder 'in.avi' -ovc lavc -ffourcc DX50 -oac mp3lame ");
}

TEST_F(LoopTest, TwoPressesRunTheCommandTwiceEachWithThePiecesAsTheyThenStand) {
    click(encode());
    click(encode());
    typeInto(output(), "o.avi");
    pressReturn(output());
    click(encode());
    closeWindow();

    runEventLoop(state);

    EXPECT_EQ(encoder.calls(), (Calls{divx + mp3, divx + mp3, Arguments{"-o", "o.avi"} + divx + mp3}));
}

TEST_F(LoopTest, ACodecEntryChangedTwiceIsReadAsItStandsWhenEachReportIsHandled) {
    pick(video(1));
    click(encode());
    pick(video(4));
    click(encode());
    closeWindow();
    ASSERT_EQ(guiAppClient->queuedReports(), 5u);

    runEventLoop(state);

    // Both video reports read the entry active when they are handled.
    EXPECT_EQ(encoder.calls(), (Calls{xvid + mp3, xvid + mp3}));
}

TEST_F(LoopTest, APathTypedWithoutReturnIsTakenWhenEncodeIsClicked) {
    typeInto(source(), "typed source.avi");
    typeInto(output(), "first.avi");
    pressReturn(output());
    click(encode());
    // Once the first run has ended, a second output name typed over the
    // first, then straight to "Encode": the encoder must not write over the
    // first output.
    QTimer::singleShot(0, [this] {
        click(output());
        QTest::keyClick(output(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(output(), "second.avi");
        click(encode());
        closeWindow();
    });

    runEventLoop(state);

    Arguments typed{"typed source.avi", "-o"};
    EXPECT_EQ(encoder.calls(), (Calls{typed + Arguments{"first.avi"} + divx + mp3,
                                      typed + Arguments{"second.avi"} + divx + mp3}));
}

// Which actions on a path field report it.
struct AcknowledgeCase {
    const char* name;
    std::function<void(LoopTest&)> act;
    // What the reports name: 's' source, 'o' output, 'v' video, 'e' Encode.
    const char* reports;
};

void PrintTo(const AcknowledgeCase& c, std::ostream* os) { *os << c.name; }

class AcknowledgeTest : public LoopTest, public testing::WithParamInterface<AcknowledgeCase> {
protected:
    std::string reportLetters() const {
        std::string out;
        for (cGuiItem* item : takeReports()) {
            if (item == state.sourceField)
                out += 's';
            else if (item == state.outputField)
                out += 'o';
            else if (item == state.videoGroup)
                out += 'v';
            else if (item == state.encodeButton)
                out += 'e';
            else
                out += '?';
        }
        return out;
    }
};

using L = LoopTest;

const AcknowledgeCase acknowledgeCases[] = {
    {"LeavingAnEditedFieldForEncode",
     [](L& a) {
         L::typeInto(a.source(), "x.avi");
         L::click(a.encode());
     },
     "se"},
    {"LeavingAnEditedFieldForACodecEntry",
     [](L& a) {
         L::typeInto(a.output(), "x.avi");
         L::pick(a.video(1));
     },
     "ov"},
    {"LeavingAnEditedFieldForTheOtherField",
     [](L& a) {
         L::typeInto(a.source(), "x.avi");
         L::typeInto(a.output(), "y.avi");
         L::click(a.encode());
     },
     "soe"},
    {"MovingTheFocusWithoutAnEdit",
     [](L& a) {
         L::click(a.source());
         L::click(a.output());
         L::click(a.source());
         L::click(a.encode());
     },
     "e"},
    {"ReturnThenLeaving",
     [](L& a) {
         L::typeInto(a.source(), "x.avi");
         L::pressReturn(a.source());
         L::click(a.encode());
     },
     "se"},
    {"TwoReturnsWithTheSameText",
     [](L& a) {
         L::typeInto(a.source(), "x.avi");
         L::pressReturn(a.source());
         L::pressReturn(a.source());
     },
     "ss"},
    {"ReturnInAnEmptyField",
     [](L& a) {
         L::click(a.output());
         L::pressReturn(a.output());
     },
     "o"},
    {"ConfirmedRequester",
     [](L& a) {
         a.chooseInRequester(a.source(), a.encoder.dir().string() + "/chosen.avi");
         L::click(a.encode());
     },
     "se"},
    {"ConfirmedRequesterAfterTyping",
     [](L& a) {
         L::typeInto(a.source(), "partly typed");
         a.chooseInRequester(a.source(), a.encoder.dir().string() + "/chosen.avi");
         L::click(a.encode());
     },
     "se"},
    {"CancelledRequesterAfterTyping",
     [](L& a) {
         L::typeInto(a.output(), "typed.avi");
         a.cancelRequester(a.output());
         L::click(a.encode());
     },
     "oe"},
    {"CancelledRequesterWithoutAnEdit",
     [](L& a) {
         L::typeInto(a.output(), "typed.avi");
         L::pressReturn(a.output());
         a.cancelRequester(a.output());
         L::click(a.encode());
     },
     "oe"},
};

TEST_P(AcknowledgeTest, ReportsThePathFieldOnceForEachAcknowledge) {
    GetParam().act(*this);
    EXPECT_EQ(reportLetters(), GetParam().reports);
}

INSTANTIATE_TEST_SUITE_P(PathField, AcknowledgeTest, testing::ValuesIn(acknowledgeCases),
                         [](const testing::TestParamInfo<AcknowledgeCase>& info) { return info.param.name; });

TEST_F(LoopTest, AFileChosenInTheRequesterIsTheSourceOfTheNextEncode) {
    std::string chosen = encoder.dir().string() + "/it's chosen.avi";
    chooseInRequester(source(), chosen);
    EXPECT_EQ(source()->text().toStdString(), chosen);
    click(encode());
    closeWindow();

    runEventLoop(state);

    EXPECT_EQ(encoder.calls(), (Calls{Arguments{chosen} + divx + mp3}));
}

TEST_F(LoopTest, AZeroBytePastedIntoAPathFieldIsRefusedAndTheRunGoesOn) {
    typeInto(output(), "out.avi");
    QGuiApplication::clipboard()->setText(QString("b") + QChar(0) + QString("c.avi"));
    QTest::keyClick(output(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(output()->text(), "out.avi");
    pressReturn(output());
    click(encode());
    closeWindow();

    EXPECT_NO_THROW(runEventLoop(state));

    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(encoder.calls(), (Calls{Arguments{"-o", "out.avi"} + divx + mp3}));
    ASSERT_TRUE(state.commandLine.has_value());
    EXPECT_EQ(state.commandLine->find('\0'), std::string::npos);
}

// The whole program offscreen: a user's actions from a timer that the
// toolkit's application starts as soon as it exists. The toolkit keeps its
// start-up routines for every later application of the process, so the user
// acts only while the whole run is under test.
bool userActs = false;

void actAsTheUser() {
    if (!userActs) return;
    QTimer::singleShot(0, [] {
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Quillvex 0.1 Alpha" && w->isVisible()) window = w;
        if (window == nullptr) return actAsTheUser();
        QList<QLineEdit*> fields = window->findChildren<QLineEdit*>();
        QPushButton* encode = nullptr;
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == "Encode") encode = b;
        if (fields.size() != 2 || encode == nullptr) {
            ADD_FAILURE() << "the window's fields and Encode button were not found";
        } else {
            QTest::keyClicks(fields[0], "in 'put'.avi");
            QTest::keyClick(fields[0], Qt::Key_Return);
            QTest::mouseClick(encode, Qt::LeftButton);
        }
        window->close();
    });
}

TEST(WholeRun, OpensTheWindowEncodesAndEndsWithResultZeroAndNoOutput) {
    RecordingEncoder encoder;
    resetPlatformState();
    RecordingHost host;
    [[maybe_unused]] static const bool added = (qAddPreRoutine(actAsTheUser), true);
    userActs = true;

    testing::internal::CaptureStdout();
    std::int32_t result = runProgram(1, programArguments, programStages());
    std::string written = testing::internal::GetCapturedStdout();
    userActs = false;

    EXPECT_EQ(result, 0);
    EXPECT_EQ(written, "");
    EXPECT_EQ(encoder.calls(), (Calls{Arguments{"in 'put'.avi"} + divx + mp3}));
    EXPECT_EQ(guiAppClient, nullptr) << "the services have ended";
}

}  // namespace
