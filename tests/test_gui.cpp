// The GUI class layer: application naming, item ranges, misuse errors, the
// reports that the real widgets queue, and closing.
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cctype>
#include <cstring>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "encoder.h"
#include "error.h"
#include "gui.h"
#include "recording_host.h"
#include "services.h"
#include "window.h"

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using Names = std::vector<std::string>;

// Runs act, which must raise, and checks the current error it leaves.
void expectRaise(const std::function<void()>& act, std::int32_t code, const char* text) {
    // Clearing both first means that an error left by an earlier step cannot satisfy the checks
    // below.
    errorCode = 0;
    errorInfo = {};
    try {
        act();
        ADD_FAILURE() << "nothing raised; expected " << text;
        // Without a raise there is no error to compare, so the checks are skipped and the one
        // failure stands for them all.
        return;
    } catch (const cException&) {
    }
    EXPECT_EQ(errorCode, code) << text;
    EXPECT_STREQ(errorInfo.text, text);
}

// The platform started as the run starts it, with a program path of choice.
class GuiLayer : public ::testing::Test {
protected:
    // Starts the services but does not build the application, so a test can also look at the state
    // before BuildApp().
    void SetUp() override { start("/usr/bin/quillvex"); }
    void TearDown() override {
        // The hook is a global that outlives the test. It is put back before the services end, so
        // that neither the shutdown nor the next test meets a refusal.
        toolkitRefuses = [](const char*) { return false; };
        // A test that has called end() must not have the services ended a second time.
        if (!ended_) endPlatformServices();
    }

    // Resets the platform state before it sets the arguments, and sets the arguments before the
    // services start. Calling it again in one test needs endPlatformServices() first, since SetUp
    // has already started the services once.
    void start(const std::string& programPath) {
        resetPlatformState();
        program_ = programPath;
        // Points into program_'s own buffer. Both are members because the global argument vector
        // refers to them until the services end; changing program_ in between could leave this
        // pointer dangling.
        argv_[0] = program_.data();
        // One argument, the program path; argv_[1] stays null and closes the vector in the usual
        // way.
        argumentCount = 1;
        argumentVector = argv_;
        startPlatformServices();
    }
    // For tests that check what is left after the shutdown. The flag tells TearDown that the work
    // is done.
    void end() {
        ended_ = true;
        endPlatformServices();
    }

    RecordingHost host;
    std::string program_;
    char* argv_[2] = {nullptr, nullptr};
    bool ended_ = false;
};

// ---- application naming

struct NamingCase {
    const char* what;
    // The file name starts after the last colon, slash or backslash, whichever comes latest: in
    // Work:Tools/bin\x264:enc that is the second colon, which leaves enc.
    const char* path;
    const char* fileName;
    // A dot becomes a blank, and so does each byte of a letter outside ASCII, so one letter of two
    // UTF-8 bytes gives two blanks. Hyphen and underscore stay. The name of 40 characters comes
    // out with 30.
    const char* title;
    // Stricter than the title: blanks become underscores as well, so that my.encoder 2 gives
    // my_encoder_2. The name of 40 characters comes out with 28, the last being the underscore
    // that took the place of the dot.
    const char* baseName;
};

const NamingCase namingCases[] = {
    {"no separator", "quillvex", "quillvex", "quillvex", "quillvex"},
    {"device and drawers", "Work:Video/Encoder", "Encoder", "Encoder", "Encoder"},
    {"dot and blank", "/usr/local/bin/my.encoder 2", "my.encoder 2", "my encoder 2", "my_encoder_2"},
    {"forty characters", "/opt/Quillvex_Video-Encoder 2024.r1+build-042", "Quillvex_Video-Encoder 2024.r1+build-042",
     "Quillvex_Video-Encoder 2024 r1", "Quillvex_Video-Encoder_2024_"},
    {"letter with a diacritic", "/usr/bin/Enc\xC3\xB6" "der", "Enc\xC3\xB6" "der", "Enc  der", "Enc__der"},
    {"backslash path", "C:\\Tools\\quill vex", "quill vex", "quill vex", "quill_vex"},
    {"the last of mixed separators", "Work:Tools/bin\\x264:enc", "enc", "enc", "enc"},
};

// GoogleTest finds this through the namespace of NamingCase, so it has to stay beside the struct.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.path; }

class Naming : public GuiLayer, public ::testing::WithParamInterface<NamingCase> {
protected:
    // Leaves out GuiLayer::SetUp() on purpose of the path: that one would start the services under
    // the fixed name, and they are to start once, with the path of the case.
    void SetUp() override { start(GetParam().path); }
};

TEST_P(Naming, NamesTheApplicationAfterTheProgramFile) {
    const NamingCase& c = GetParam();
    // The version text takes the file name whole, with neither the replaced characters nor the
    // shortening of the other two names.
    std::string version = std::string("$VER: ") + c.fileName;
    EXPECT_EQ(programFileName(c.path), c.fileName);
    EXPECT_EQ(applicationTitle(c.fileName), c.title);
    EXPECT_EQ(applicationBaseName(c.fileName), c.baseName);
    EXPECT_EQ(applicationVersionText(c.fileName), version);

    // The plain functions are checked above; from here on the same values must arrive through the
    // arguments, the client and Qt's application object.
    BuildApp();
    ASSERT_NE(guiAppClient->application(), nullptr);
    EXPECT_EQ(guiAppClient->title(), c.title);
    EXPECT_EQ(guiAppClient->baseName(), c.baseName);
    EXPECT_EQ(guiAppClient->versionText(), version);
    // and what the toolkit was handed
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), c.baseName);
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), version);
}

INSTANTIATE_TEST_SUITE_P(Gui, Naming, ::testing::ValuesIn(namingCases), [](const auto& info) {
    std::string name;
    // GoogleTest accepts letters, digits and underscores in a test name, so "no separator" becomes
    // no_separator. The cast matters because isalnum() is undefined for a negative char.
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The image is looked up by adding .png to the full program path. The program file itself is never
// created here, so the lookup does not depend on it.
TEST_F(GuiLayer, AnImageBesideTheProgramIsTheApplicationsIcon) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string program = dir.filePath("quillvex").toStdString();
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(QString::fromStdString(program + ".png"), "PNG"));
    // Ends the services that SetUp started, before they start again under the new path. This goes
    // past end(), so ended_ stays false and TearDown still ends the second start.
    endPlatformServices();
    start(program);

    BuildApp();
    ASSERT_TRUE(guiAppClient->icon().has_value());
    EXPECT_FALSE(guiAppClient->icon()->isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(GuiLayer, WithoutAnImageTheApplicationHasNoIcon) {
    endPlatformServices();
    // A drawer that does not exist cannot hold an image, whatever the test machine has installed.
    start("/nonexistent-drawer/quillvex");
    BuildApp();
    EXPECT_FALSE(guiAppClient->icon().has_value());
    EXPECT_TRUE(QApplication::windowIcon().isNull());
}

// ---- misuse and refusals

TEST_F(GuiLayer, BuildAppTwiceIsRefused) {
    BuildApp();
    // Kept to show that the refused second call leaves the first application object in place
    // instead of replacing it.
    QCoreApplication* made = QCoreApplication::instance();
    expectRaise([] { BuildApp(); }, ERR_EMU, "cApp.build(); already used build()");
    EXPECT_EQ(QCoreApplication::instance(), made);
}

// Three ways of having no argument 0. They must be noticed before the pointer is followed, and
// before any Qt application object exists.
TEST_F(GuiLayer, BuildAppWithoutAProgramNameIsRefused) {
    char* noName[] = {nullptr};
    struct Arguments {
        const char* what;
        std::int32_t count;
        char** vector;
    } cases[] = {{"count 0", 0, argv_}, {"no vector", 1, nullptr}, {"no argument 0", 1, noName}};
    for (const Arguments& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites what start() set. Nothing puts it back here; the next start() sets both
        // globals again.
        argumentCount = c.count;
        argumentVector = c.vector;
        expectRaise([] { BuildApp(); }, ERR_EMU, "cApp.build(); initTitle() was not used");
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

// The services are running but BuildApp() has not been called. The wait has to raise here and not
// block, since without an application no input could ever end it.
TEST_F(GuiLayer, WindowsAndWaitsNeedTheBuiltApplication) {
    expectRaise([] { CreateGuiWindow("early"); }, ERR_EPU,
                "cGuiHost; CreateGuiWindow(); cApp.build() must be called first");
    expectRaise([] { waitForChangedGuiItem(); }, ERR_EPU,
                "cGuiHost; waitForChangedGuiItem(); cApp.build() must be called first");
}

TEST_F(GuiLayer, TheToolkitRefusingTheApplication) {
    // The hook is asked with the name of the object about to be made; true plays a toolkit that
    // fails to make it. Other objects are still allowed.
    toolkitRefuses = [](const char* object) { return std::strcmp(object, "application") == 0; };
    expectRaise([] { BuildApp(); }, ERR_ERR, "cGuiAppClient.build(); failed to create GUI");
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // The client object exists from the start of the services, so it can be asked even after a
    // failed build.
    EXPECT_FALSE(guiAppClient->isBuilt());
}

TEST_F(GuiLayer, TheToolkitRefusingTheWindow) {
    BuildApp();
    cGuiWindow* window = CreateGuiWindow("refused");
    window->beginGroupVertical();
    window->addButton("Encode");
    window->endGroup();
    // Turned on only now, so that describing the window succeeds and the refusal meets build()
    // itself.
    toolkitRefuses = [](const char* object) { return std::strcmp(object, "window") == 0; };
    expectRaise([window] { window->build(false); }, ERR_ERR, "cGuiWindow.build(); failed to create GUI");
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(window->widget(), nullptr);
    // A failed build must not leave a half-made widget behind, not even a hidden one that nobody
    // holds.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

// A sequence of calls on a fresh window, with the error that it must end in. The same act runs
// whole inside expectRaise.
struct MisuseCase {
    const char* what;
    std::function<void(cGuiWindow&)> act;  // the last call raises
    std::int32_t code;
    const char* text;
};

// The null ends the list; no count is passed along with it.
const char* const twoEntries[] = {"one", "two", nullptr};

TEST_F(GuiLayer, WindowMisuseRaisesItsError) {
    // Brings a window to the state where its root group exists and is closed again. From there
    // neither a second root nor an item can be added. The cases capture it by reference, so it
    // must live as long as they do.
    const auto rootClosed = [](cGuiWindow& w) {
        w.beginGroupVertical();
        w.endGroup();
    };
    const char* const oneRoot = "cGuiWindow.beginGroup(); a window can only have one root group";
    const MisuseCase cases[] = {
        {"second vertical root", [&](cGuiWindow& w) { rootClosed(w); w.beginGroupVertical(); }, ERR_EMU, oneRoot},
        {"second horizontal root", [&](cGuiWindow& w) { rootClosed(w); w.beginGroupHorizontal(); }, ERR_EMU, oneRoot},
        {"path field before a group", [](cGuiWindow& w) { w.addPathString("Soucre"); }, ERR_EMU,
         "cGuiWindow.addPathString(); must be done inside a group"},
        {"radio group before a group", [](cGuiWindow& w) { w.addRadioChoice(nullptr, twoEntries); }, ERR_EMU,
         "cGuiWindow.addRadioChoice(); must be done inside a group"},
        {"slider before a group", [](cGuiWindow& w) { w.addSlider("Progress", 0, 100); }, ERR_EMU,
         "cGuiWindow.addSlider(); must be done inside a group"},
        {"button before a group", [](cGuiWindow& w) { w.addButton("Encode"); }, ERR_EMU,
         "cGuiWindow.addButton(); must be done inside a group"},
        {"path field after the root", [&](cGuiWindow& w) { rootClosed(w); w.addPathString("Output"); }, ERR_EMU,
         "cGuiWindow.addPathString(); must be done inside a group"},
        {"radio group after the root", [&](cGuiWindow& w) { rootClosed(w); w.addRadioChoice(nullptr, twoEntries); },
         ERR_EMU, "cGuiWindow.addRadioChoice(); must be done inside a group"},
        {"slider after the root", [&](cGuiWindow& w) { rootClosed(w); w.addSlider("Progress", 0, 100); }, ERR_EMU,
         "cGuiWindow.addSlider(); must be done inside a group"},
        {"button after the root", [&](cGuiWindow& w) { rootClosed(w); w.addButton("Abort"); }, ERR_EMU,
         "cGuiWindow.addButton(); must be done inside a group"},
        {"endGroup before any group", [](cGuiWindow& w) { w.endGroup(); }, ERR_EMU,
         "cGuiWindow.endGroup(); already closed all groups"},
        {"endGroup after the root", [&](cGuiWindow& w) { rootClosed(w); w.endGroup(); }, ERR_EMU,
         "cGuiWindow.endGroup(); already closed all groups"},
        {"build with the root open",
         [](cGuiWindow& w) {
             // The item is in place and only the endGroup() is lacking, so the raise can come from
             // nothing but the open group.
             w.beginGroupVertical();
             w.addButton("Encode");
             w.build(false);
         },
         ERR_EMU, "cGuiWindow.build(); an endGroup() call is missing"},
        {"build with an inner group open",
         [](cGuiWindow& w) {
             // Three groups are begun and one is ended, so two are still open at build(). A closed
             // inner group must not be taken for the closed root.
             w.beginGroupVertical();
             w.beginGroupHorizontal();
             w.endGroup();
             w.beginGroupHorizontal();
             w.build(false);
         },
         ERR_EMU, "cGuiWindow.build(); an endGroup() call is missing"},
    };
    BuildApp();
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A raise leaves its window half described, so each case gets a new one. The application
        // is built once for all of them.
        cGuiWindow* window = CreateGuiWindow(c.what);
        // Preparing calls such as rootClosed run in here too. If one of them raised early, only
        // the code and the text would tell it from the expected raise.
        expectRaise([&] { c.act(*window); }, c.code, c.text);
        EXPECT_FALSE(window->isOpen());
        EXPECT_EQ(window->widget(), nullptr);
    }
}

// ---- the slider's range

TEST_F(GuiLayer, SliderTakesValuesOnlyWithinItsRange) {
    // Both ends of the range belong to it: with 10 to 90, the values 10 and 90 are taken and 9 and
    // 91 are refused.
    struct Step {
        int value;
        bool taken;
    } steps[] = {{10, true}, {90, true}, {9, false}, {91, false}};
    BuildApp();
    cGuiWindow* window = CreateGuiWindow("slider");
    window->beginGroupVertical();
    cGuiSlider* slider = window->addSlider("Progress", 10, 90);
    window->endGroup();
    // A new slider starts at the lower end of its range, not at 0.
    EXPECT_EQ(slider->getState(), 10);

    // The same steps run twice, first on the description alone and then with a real widget behind
    // it. The range check must hold in both.
    for (bool built : {false, true}) {
        if (built) {
            window->build(false);
            // In the first pass 90 was the last value taken, as 9 and 91 were refused, so the
            // widget must start there.
            EXPECT_EQ(slider->slider()->value(), 90);  // the value stored before the build
        }
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(built ? "after" : "before") + " the build, value " + std::to_string(s.value));
            int before = slider->getState();
            if (s.taken) {
                // setState() returns the slider itself, which lets calls be chained.
                EXPECT_EQ(slider->setState(s.value), slider);
                EXPECT_EQ(slider->getState(), s.value);
            } else {
                expectRaise([&] { slider->setState(s.value); }, ERR_EMU,
                            "cGuiSlider.setState(); number outside of min/max range");
                // A refused value must leave the old state, not move it to the nearest end.
                EXPECT_EQ(slider->getState(), before);
            }
            if (built) {
                // Checked after refused steps too, so the stored state and the widget cannot drift
                // apart.
                EXPECT_EQ(slider->slider()->value(), slider->getState());
            }
        }
    }
}

// ---- reports from the real widgets

// The program's window, built and open, as the run makes it.
class Reports : public GuiLayer {
protected:
    // Keys and focus changes reach a widget reliably only in an active window, hence the wait. The
    // queue must then be empty, or reports caused by opening the window would be counted in the
    // tests. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        GuiLayer::SetUp();
        prepareEncoderCommand(state);
        buildMainWindow(state);
        ASSERT_TRUE(QTest::qWaitForWindowActive(state.window->widget()));
        QCoreApplication::processEvents();
        ASSERT_EQ(guiAppClient->queuedReports(), 0u);
    }

    // Turns an item handle into a short word, so that a failed comparison reads as a list of
    // names. A null item stands for a report of the window itself, and a handle that is not in the
    // table shows as "other" instead of passing unseen.
    std::string name(const cGuiItem* item) const {
        const std::pair<const cGuiItem*, const char*> known[] = {
            {state.sourceField, "source"},       {state.outputField, "output"},   {state.videoGroup, "video"},
            {state.audioGroup, "audio"},         {state.progressSlider, "slider"}, {state.encodeButton, "encode"},
            {state.abortButton, "abort"}};
        if (item == nullptr) return "window";
        for (auto& [handle, text] : known)
            if (item == handle) return text;
        return "other";
    }

    // Hands over every report queued so far through the wait, which never
    // blocks here; a window-level report shows as "close" when it carried a
    // close request. A queue that does not empty ends the test.
    Names reports() {
        // Lets Qt deliver events that are still pending, so that the reports they cause are queued
        // before the count is looked at.
        QCoreApplication::processEvents();
        Names out;
        // The wait blocks on an empty queue, so it is entered only while a report is there.
        while (guiAppClient->queuedReports() > 0) {
            if (out.size() == 100) {
                ADD_FAILURE() << "the queue does not empty";
                break;
            }
            cGuiWindow* window = nullptr;
            cGuiItem* item = waitForChangedGuiItem(&window);
            EXPECT_EQ(window, state.window);
            // Passing false takes the close request, so a later window report without one is not
            // called "close" as well. The null test comes first, so a report of an item never uses
            // up a request.
            out.push_back(item == nullptr && state.window->getCloseRequest(false) ? "close" : name(item));
        }
        return out;
    }

    // The line edit and its button share a parent widget, so the search starts there and not in
    // the window, where it could find the other field's button. The window must be built.
    static QToolButton* pickButton(cGuiPathString* field) {
        return field->lineEdit()->parentWidget()->findChild<QToolButton*>();
    }
    // Clicks the round indicator and not the middle of the widget. A radio button can be stretched
    // wider than its text, and Qt ignores a click outside the indicator and the label.
    static void clickEntry(cGuiRadioChoice* group, int entry) {
        QAbstractButton* button = group->buttons()->button(entry);
        QStyleOptionButton option;
        option.initFrom(button);
        QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        QTest::mouseClick(button, Qt::LeftButton, {}, indicator.center());
    }
    // Returns null while no requester is up, so callers can poll it with QTRY_VERIFY. The
    // visibility test passes over a closed dialog that has not been deleted yet.
    static QFileDialog* openRequester() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog != nullptr && dialog->isVisible()) return dialog;
        return nullptr;
    }

    RunState state;
};

TEST_F(Reports, ReturnInAPathFieldReportsItOnce) {
    QLineEdit* source = state.sourceField->lineEdit();
    QTest::keyClicks(source, "clip.avi");
    // Typing alone reports nothing; the field waits to be acknowledged by Return or by losing the
    // focus.
    EXPECT_EQ(reports(), Names{});
    QTest::keyClick(source, Qt::Key_Return);
    EXPECT_EQ(reports(), Names{"source"});
    EXPECT_EQ(state.sourceField->getState(), "clip.avi");

    // Every Return is an acknowledge, also of the same text.
    QTest::keyClick(source, Qt::Key_Return);
    EXPECT_EQ(reports(), Names{"source"});

    // The Backspace makes clip.avi into clip.av. The edit must stay silent until the next Return,
    // even though the field has been reported before.
    QTest::keyClick(source, Qt::Key_Backspace);
    EXPECT_EQ(reports(), Names{});
    QTest::keyClick(source, Qt::Key_Return);
    EXPECT_EQ(reports(), Names{"source"});
    EXPECT_EQ(state.sourceField->getState(), "clip.av");

    QTest::keyClicks(state.outputField->lineEdit(), "out.mkv");
    QTest::keyClick(state.outputField->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(reports(), Names{"output"});
}

TEST_F(Reports, LeavingAPathFieldReportsItOnlyAfterAnEdit) {
    QLineEdit* source = state.sourceField->lineEdit();
    QLineEdit* output = state.outputField->lineEdit();
    // The Tab below only means leaving the field if the field has the focus to begin with.
    ASSERT_EQ(QApplication::focusWidget(), source);

    // Without an edit, the focus moves and nothing is reported.
    QTest::keyClick(source, Qt::Key_Tab);
    output->setFocus(Qt::MouseFocusReason);
    source->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(reports(), Names{});

    QTest::keyClicks(source, "a.avi");
    QTest::keyClick(source, Qt::Key_Tab);
    // Makes sure that the report comes from a real change of focus and not from the Tab key as
    // such.
    EXPECT_NE(QApplication::focusWidget(), source);
    EXPECT_EQ(reports(), Names{"source"});

    // Return acknowledged the text already: leaving adds nothing.
    source->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(source, "x");
    QTest::keyClick(source, Qt::Key_Return);
    output->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(reports(), Names{"source"});

    // A click elsewhere takes the focus first, so the field comes first.
    QTest::keyClicks(output, "b.mkv");
    // One click, two reports: the button takes the focus on the press, which makes the field
    // report, and the button itself reports on the release.
    QTest::mouseClick(state.encodeButton->button(), Qt::LeftButton);
    EXPECT_EQ(reports(), (Names{"output", "encode"}));
    EXPECT_EQ(state.outputField->getState(), "b.mkv");

    source->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(source, "y");
    // The same order with a radio entry in place of a button.
    clickEntry(state.audioGroup, 2);
    EXPECT_EQ(reports(), (Names{"source", "audio"}));
}

TEST_F(Reports, AConfirmedFileChoiceFillsTheFieldAndReportsItOnce) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The scratch path may lead through a symbolic link. Resolving it once lets the paths read
    // back from the dialog be compared as text.
    QString drawer = QFileInfo(scratch.path()).canonicalFilePath();
    const char* const files[] = {"clip.avi", "clip.avi.info", "other.mkv", "other.info"};
    for (const char* f : files) {
        QFile file(drawer + "/" + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Typed, then the requester: the focus leaving for the requester is
    // not a report of its own.
    QLineEdit* source = state.sourceField->lineEdit();
    QTest::keyClicks(source, drawer + "/clip.avi");
    QTest::mouseClick(pickButton(state.sourceField), Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    // The requester opens without blocking the click, so the test runs the event loop until it is
    // visible.
    QTRY_VERIFY((dialog = openRequester()) != nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Select File");
    EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(), drawer);
    // This is the name that Qt gives the name field in its own dialog widget. A native dialog of
    // the desktop would not have it.
    auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameEdit, nullptr);
    EXPECT_EQ(nameEdit->text(), "clip.avi");
    EXPECT_EQ(reports(), Names{});

    // The icon files are there, but not shown.
    auto* proxy = qobject_cast<QAbstractProxyModel*>(dialog->proxyModel());
    ASSERT_NE(proxy, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    ASSERT_NE(model, nullptr);
    // QFileSystemModel reads a directory in the background, so the test waits for all 4 files. The
    // count is taken below the filter, which proves that the two .info files were read and then
    // hidden, not merely late.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(model->index(drawer)), 4, 10000);
    auto* view = dialog->findChild<QListView*>("listView");
    ASSERT_NE(view, nullptr);
    QStringList shown;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        shown << view->model()->index(row, 0, view->rootIndex()).data().toString();
    // Sorted because the order in the list is not what is tested.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"clip.avi", "other.mkv"}));

    nameEdit->setText("other.mkv");
    // Goes through QDialog because accept() is protected in QFileDialog. The call is virtual and
    // still ends in the dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    // One report, although an edit was pending and the choice then changed the text again.
    EXPECT_EQ(reports(), Names{"source"});
    EXPECT_EQ(source->text(), drawer + "/other.mkv");
    EXPECT_EQ(state.sourceField->getState(), (drawer + "/other.mkv").toStdString());

    // The choice acknowledged the field: leaving it later adds nothing.
    state.window->widget()->activateWindow();
    // Closing the requester need not give the activity back at once, and without it the focus
    // steps below would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(state.window->widget()));
    source->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(source, Qt::Key_Tab);
    EXPECT_EQ(reports(), Names{});
}

TEST_F(Reports, ACancelledRequesterOnAnEmptyFieldReportsNothing) {
    QTest::mouseClick(pickButton(state.outputField), Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openRequester()) != nullptr);
    auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameEdit, nullptr);
    // An empty field offers no name, so nothing is left over from an earlier choice.
    EXPECT_EQ(nameEdit->text(), "");
    dialog->reject();
    EXPECT_EQ(reports(), Names{});
    EXPECT_EQ(state.outputField->getState(), "");
}

// What a path field does with a paste or with typing: it takes an edit whole
// or not at all, so that it never holds a cut path or a 0 byte.
struct FieldEditCase {
    const char* what;
    // QLineEdit does not treat setText() as an edit by the user, so this alone leaves nothing to
    // be reported.
    QString before;  // set as the program would, not an edit
    bool selectAll;
    // Null and empty differ here: the test asks isNull(), so {} selects typing.
    QString pasted;  // null: typed instead
    QString typed;
    QString after;
};

// These two strings must stay above the table. Objects in one file are set up from top to bottom,
// and the table copies from them.
const QString full = QString(cGuiPathString::maxLength, QLatin1Char('f'));
// Put together from parts because a plain literal would end at its 0 byte.
const QString zeroInside = QString("a") + QChar(0) + QString("b.avi");

// The limit is 256 characters: 250 plus 6 is taken, while 250 plus 7 is refused whole and not cut
// to fit. With a selection the length after the replacement counts, so 7 characters fit over 256
// selected ones. Each typed key is an edit of its own, so from 254 the x and y get in and the z
// does not.
const FieldEditCase fieldEditCases[] = {
    {"a paste that fits", "/in/", false, "clip.avi", {}, "/in/clip.avi"},
    {"a paste up to the limit", full.left(250), false, "123456", {}, full.left(250) + "123456"},
    {"a paste one past the limit", full.left(250), false, "1234567", {}, full.left(250)},
    {"a long paste into an empty field", {}, false, QString(300, QLatin1Char('p')), {}, {}},
    {"a paste over a selection that fits", full, true, "new.avi", {}, "new.avi"},
    {"a paste holding a 0 byte", "kept.avi", false, zeroInside, {}, "kept.avi"},
    {"a paste of a 0 byte over a selection", "kept.avi", true, QString(QChar(0)), {}, "kept.avi"},
    {"typing stops at the limit", full.left(254), false, {}, "xyz", full.left(254) + "xy"},
    {"typing into a full field", full, false, {}, "x", full},
};

TEST_F(Reports, APathFieldTakesAnEditWholeOrNotAtAll) {
    QLineEdit* source = state.sourceField->lineEdit();
    for (const FieldEditCase& c : fieldEditCases) {
        SCOPED_TRACE(c.what);
        // Each round ends with the focus in the other field, so it has to come back before any key
        // is sent.
        source->setFocus(Qt::MouseFocusReason);
        source->setText(c.before);
        if (c.selectAll) source->selectAll();
        if (!c.pasted.isNull()) {
            QGuiApplication::clipboard()->setText(c.pasted);
            QTest::keyClick(source, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(source, c.typed);
        }
        EXPECT_EQ(source->text(), c.after);
        EXPECT_EQ(state.sourceField->getState(), c.after.toStdString());
        // Only an edit the field took is reported when the focus leaves.
        state.outputField->lineEdit()->setFocus(Qt::MouseFocusReason);
        // A refused edit leaves the text as it was and must not count as one. For the typing from
        // 254 two keys were taken, so there is one report.
        EXPECT_EQ(reports(), c.after == c.before ? Names{} : Names{"source"});
    }
}

TEST_F(Reports, AChosenPathLongerThanTheFieldIsRefusedWithAMessage) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QString drawer = QFileInfo(scratch.path()).canonicalFilePath() + "/";
    // Leaves plenty of room for the file name in the next line; a drawer longer than the limit
    // would make the count there negative.
    ASSERT_LT(drawer.size(), 100);
    const QString fits = drawer + QString(cGuiPathString::maxLength - drawer.size(), QLatin1Char('o'));
    // With a drawer of 20 characters the path that fits gets 236 letters and has 256, while this
    // one has 270. The name alone, at 250, stays within the 255 that file systems commonly allow.
    const QString tooLong = drawer + QString(250, QLatin1Char('o'));

    struct Choice {
        const char* what;
        bool typedBefore;  // an edit pending when the requester opens
        QString chosen;
        QString after;
        Names reported;
        bool told;
    } choices[] = {
        {"too long", false, tooLong, "kept.avi", {}, true},
        {"too long, with an edit pending", true, tooLong, "kept.avi", {"output"}, true},
        {"as long as the field holds", false, fits, fits, {"output"}, false},
    };
    QLineEdit* output = state.outputField->lineEdit();
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.what);
        output->setFocus(Qt::MouseFocusReason);
        if (c.typedBefore) {
            // Both branches end with kept.avi in the field. Here the last letter is typed, so the
            // same text also carries an edit that has not been reported.
            output->setText("kept.av");
            QTest::keyClicks(output, "i");
        } else {
            output->setText("kept.avi");
        }
        QTest::mouseClick(pickButton(state.outputField), Qt::LeftButton);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openRequester()) != nullptr);
        auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameEdit, nullptr);
        nameEdit->setText(c.chosen);
        static_cast<QDialog*>(dialog)->accept();
        // No file of that name exists, yet the requester closes at once: it accepts a new name
        // without asking.
        ASSERT_FALSE(dialog->isVisible());
        // A refused path is no change and gives no report, but an edit that was pending before is
        // still reported once. The call also runs the event loop before the message is looked for.
        EXPECT_EQ(reports(), c.reported);
        EXPECT_EQ(output->text(), c.after);

        // The message does not hold up the program: accept() above has returned while the box is
        // still open, so it can be searched for here.
        QMessageBox* told = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) told = box;
        ASSERT_EQ(told != nullptr, c.told);
        if (told != nullptr) {
            EXPECT_EQ(told->text(), "The chosen path is longer than the 256 characters that the field holds.");
            // Closed before the next round, which would otherwise find this box and take it for
            // its own.
            told->accept();
            EXPECT_EQ(reports(), Names{});
        }
        state.sourceField->lineEdit()->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(reports(), Names{}) << "leaving the field adds nothing";
    }
}

TEST_F(Reports, EachEntryTurnedOnReportsItsGroup) {
    // A click turns one entry on and another off, yet there is one report: only the entry turned
    // on counts.
    clickEntry(state.videoGroup, 1);
    EXPECT_EQ(reports(), Names{"video"});
    EXPECT_EQ(state.videoGroup->getState(), 1);

    clickEntry(state.audioGroup, 2);
    EXPECT_EQ(reports(), Names{"audio"});
    EXPECT_EQ(state.audioGroup->getState(), 2);

    // Two changes before the wait: two reports, and the state is read as it
    // is when asked.
    clickEntry(state.videoGroup, 4);
    clickEntry(state.videoGroup, 0);
    EXPECT_EQ(reports(), (Names{"video", "video"}));
    EXPECT_EQ(state.videoGroup->getState(), 0);
    EXPECT_EQ(state.audioGroup->getState(), 2);
}

TEST_F(Reports, EachValueTheSliderIsSetToIsReported) {
    QSlider* slider = state.progressSlider->slider();
    slider->setFocus(Qt::TabFocusReason);
    // Three key presses of one step each take the slider from 0 to 3, with a report for each step
    // and not one for the sum.
    for (int i = 0; i < 3; ++i) QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(reports(), (Names{"slider", "slider", "slider"}));
    EXPECT_EQ(state.progressSlider->getState(), 3);

    QTest::keyClick(slider, Qt::Key_PageUp);
    // A value set on the widget by code is reported just like one set by a key.
    slider->setValue(100);
    EXPECT_EQ(reports(), (Names{"slider", "slider"}));
    EXPECT_EQ(state.progressSlider->getState(), 100);
    // The label beside the slider must follow the value.
    auto* shown = slider->parentWidget()->findChild<QLabel*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "100");

    // No value set, no report: the same value again, or a step past the end.
    slider->setValue(100);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(reports(), Names{});
}

TEST_F(Reports, AButtonReportsWhenReleasedOverIt) {
    QPushButton* encode = state.encodeButton->button();
    QTest::mouseClick(encode, Qt::LeftButton);
    QTest::mouseClick(state.abortButton->button(), Qt::LeftButton);
    EXPECT_EQ(reports(), (Names{"encode", "abort"}));

    // Pressing reports nothing yet. The release 20 pixels above and to the left of the button's
    // corner then cancels the click.
    QTest::mousePress(encode, Qt::LeftButton);
    EXPECT_EQ(reports(), Names{});
    QTest::mouseRelease(encode, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(reports(), Names{});
}

TEST_F(Reports, TheWindowsCloseOnlyAsksAndIsSeenAfterTheWait) {
    QWidget* widget = state.window->widget();
    // close() returns false because the window refuses the event. It only queues a report; closing
    // is left to the program.
    EXPECT_FALSE(widget->close());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(state.window->isOpen());
    ASSERT_EQ(guiAppClient->queuedReports(), 1u);
    // The request is tied to its report and becomes visible when the wait hands that report over.
    // The program thus sees it in order with the other reports.
    EXPECT_FALSE(state.window->getCloseRequest(true));  // not handed over yet

    cGuiWindow* window = nullptr;
    EXPECT_EQ(waitForChangedGuiItem(&window), nullptr);
    EXPECT_EQ(window, state.window);
    // With true the request is read and kept, with false it is read and taken: hence true, true,
    // false in these three lines.
    EXPECT_TRUE(state.window->getCloseRequest(true));
    EXPECT_TRUE(state.window->getCloseRequest(false));
    EXPECT_FALSE(state.window->getCloseRequest(false));

    // A close event sent to the window is refused too, and each one counts.
    QCloseEvent first, second;
    QCoreApplication::sendEvent(widget, &first);
    QCoreApplication::sendEvent(widget, &second);
    EXPECT_FALSE(first.isAccepted());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(reports(), (Names{"close", "close"}));
}

TEST_F(Reports, ReportsQueuedBeforeTheWaitComeOutInOrderOnceEach) {
    QLineEdit* source = state.sourceField->lineEdit();
    QTest::keyClicks(source, "in.avi");
    QTest::keyClick(source, Qt::Key_Return);
    clickEntry(state.videoGroup, 1);
    QSlider* slider = state.progressSlider->slider();
    slider->setFocus(Qt::TabFocusReason);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::mouseClick(state.abortButton->button(), Qt::LeftButton);
    state.outputField->lineEdit()->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(state.outputField->lineEdit(), "out.mkv");
    QTest::mouseClick(state.encodeButton->button(), Qt::LeftButton);
    clickEntry(state.audioGroup, 2);
    state.window->widget()->close();
    QTest::mouseClick(state.encodeButton->button(), Qt::LeftButton);
    // Return 1, video 1, slider 2 and abort 1 make 5. The output field, left by the click, adds 1,
    // then encode, audio, close and encode again make 10. The typing adds nothing.
    EXPECT_EQ(guiAppClient->queuedReports(), 10u);

    EXPECT_EQ(reports(), (Names{"source", "video", "slider", "slider", "abort", "output", "encode", "audio", "close",
                                "encode"}));
    EXPECT_EQ(guiAppClient->queuedReports(), 0u);
}

TEST_F(Reports, TheWaitReturnsAQueuedReportAtOnceAndOtherwiseWaitsForInput) {
    // Should the wait block for good, this ends it with a report that fails
    // the checks below.
    QTimer guard;
    // Belongs to the test's stack frame, so it is stopped when the test returns and cannot fire
    // into a later one.
    guard.setSingleShot(true);
    guard.callOnTimeout([] { guiAppClient->brokerCommand(CxCommand::kill); });
    guard.start(60000);

    QTest::mouseClick(state.abortButton->button(), Qt::LeftButton);
    // Posted and not sent, so the key lies in Qt's queue until events are handled. Qt owns the
    // event from here on and deletes it.
    QCoreApplication::postEvent(state.sourceField->lineEdit(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    // The first wait finds a report already queued and returns without handling events, which is
    // why the posted key is still untouched on the next line.
    EXPECT_EQ(waitForChangedGuiItem(), state.abortButton);
    EXPECT_EQ(guiAppClient->queuedReports(), 0u);  // the posted key is still waiting
    EXPECT_EQ(waitForChangedGuiItem(), state.sourceField);

    // Input that queues nothing does not end the wait.
    QTimer::singleShot(10, state.sourceField->lineEdit(), [this] { state.outputField->lineEdit()->setFocus(); });
    QTimer::singleShot(50, state.encodeButton->button(), [this] { state.encodeButton->button()->click(); });
    EXPECT_EQ(waitForChangedGuiItem(), state.encodeButton);
    EXPECT_EQ(guiAppClient->queuedReports(), 0u);
}

TEST_F(Reports, OnlyAKillCommandIsReported) {
    for (CxCommand other : {CxCommand::disable, CxCommand::enable, CxCommand::appear, CxCommand::disappear})
        guiAppClient->brokerCommand(other);
    // The other four commands neither queue a report nor set the quit request.
    EXPECT_EQ(guiAppClient->queuedReports(), 0u);
    EXPECT_FALSE(cAppHost->quitRequest);

    guiAppClient->brokerCommand(CxCommand::kill);
    EXPECT_TRUE(cAppHost->quitRequest);
    // Like a close, the kill command comes as a report without an item. The missing close request
    // and the quit flag tell them apart.
    EXPECT_EQ(reports(), Names{"window"});  // no close request
    EXPECT_TRUE(state.window->isOpen());
    EXPECT_TRUE(state.window->widget()->isVisible());
}

TEST_F(Reports, AReportThatCannotBeQueuedIsReportedAtOnceAndLost) {
    // Leaves an error standing, to show below that the failure inside the event handler puts it
    // back.
    expectRaise([] { raiseError(ERR_EPU, "earlier"); }, ERR_EPU, "earlier");
    cGuiAppClient* client = guiAppClient;
    // Without a client the report has nowhere to go, so the handlers raise inside a call made by
    // Qt. The error must be printed on the spot and not travel out through Qt's code.
    guiAppClient = nullptr;
    testing::internal::CaptureStdout();
    QTest::mouseClick(state.abortButton->button(), Qt::LeftButton);
    std::string itemLine = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errorCode, ERR_EPU);
    // The second round starts from no error, to show that this state is kept as well.
    errorCode = 0;
    testing::internal::CaptureStdout();
    state.window->widget()->close();
    std::string windowLine = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errorCode, 0);
    // Put back before the wait is used again and before TearDown, which both need the client.
    guiAppClient = client;

    EXPECT_EQ(itemLine, "EXCEPTION: \" BUG\"; cGuiItem.report(); no application client.\n");
    EXPECT_EQ(windowLine, "EXCEPTION: \" BUG\"; cGuiWindow.closeEvent(); no application client.\n");
    EXPECT_TRUE(state.window->isOpen());
    // The two reports are gone for good; they are not delivered once the client is back.
    EXPECT_EQ(reports(), Names{});

    // The widgets report as before.
    QTest::mouseClick(state.abortButton->button(), Qt::LeftButton);
    EXPECT_EQ(reports(), Names{"abort"});
}

// ---- closing

class Closing : public GuiLayer {
protected:
    // Describes the window but does not open it, so a test can also call close() before build().
    void SetUp() override {
        GuiLayer::SetUp();
        BuildApp();
        window = CreateGuiWindow("closing");
        window->beginGroupVertical();
        window->addButton("Encode");
        window->endGroup();
    }
    cGuiWindow* window = nullptr;
};

TEST_F(Closing, RecordsPlaceAndSizeThenHides) {
    window->close();  // never opened: nothing to do
    EXPECT_FALSE(window->rememberedGeometry().has_value());

    window->build(false);
    QWidget* widget = window->widget();
    // Until the window is shown on the screen, its place and size may still be changed by the
    // window system.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    widget->setGeometry(60, 70, 320, 140);
    // Read back instead of assumed, since the window system may not grant exactly what was asked.
    QRect shown = widget->geometry();
    window->close();
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(widget->isVisible());
    ASSERT_TRUE(window->rememberedGeometry().has_value());
    EXPECT_EQ(*window->rememberedGeometry(), shown);

    // A closed window is left as it is.
    widget->setGeometry(10, 10, 200, 100);
    window->close();
    EXPECT_EQ(*window->rememberedGeometry(), shown);
    EXPECT_FALSE(widget->isVisible());
}

// The place and size of a minimized window are not worth restoring, so closing hides it but
// records nothing.
TEST_F(Closing, AMinimizedWindowClosesWithoutRecording) {
    window->build(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->widget()));
    window->widget()->setWindowState(Qt::WindowMinimized);
    window->close();
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(window->widget()->isVisible());
    EXPECT_FALSE(window->rememberedGeometry().has_value());
}

TEST_F(Closing, EndingTheServicesClosesAnOpenWindowAndDropsItsReports) {
    window->build(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->widget()));
    // Becomes null by itself when the widget is destroyed, so it can still be asked after the
    // shutdown.
    QPointer<QWidget> widget = window->widget();
    widget->close();
    guiAppClient->brokerCommand(CxCommand::kill);
    // The close request and the kill command are both still queued, and no wait will fetch them.
    ASSERT_EQ(guiAppClient->queuedReports(), 2u);

    testing::internal::CaptureStdout();
    end();
    // Dropping the reports and closing the window must go without a message and without leaving an
    // error.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(errorCode, 0);
    EXPECT_TRUE(widget.isNull());
    EXPECT_EQ(guiAppClient, nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
