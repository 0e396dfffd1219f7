// The program's window as the user first sees it, and its closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "encoder.h"
#include "gui.h"
#include "recording_host.h"
#include "services.h"
#include "window.h"

// Checks the program's main window through real widgets: what it holds, how it is laid out and
// nested, how Tab moves through it and what closing leaves behind. The fixture starts the window
// afresh for each test and waits until it is active. The tests then reach the controls through the
// handles in the shared RunState and compare rectangles mapped into window coordinates. Queued
// reports are read from the global guiAppClient, which must stay at zero when the user has done
// nothing. The printer here lets a failed comparison show a QString as quoted text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Members are destroyed in reverse order, so the run state goes before the recording host, and
// both go only after TearDown has ended the platform services.
class MainWindow : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, so tests may use the window without checking
    // it. Waiting for activation matters as well as exposure: QApplication::focusWidget() is null
    // while no window of the program is active, and the focus and Tab checks depend on it.
    void SetUp() override {
        startWithMainWindow(state);
        window = state.window->widget();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override { endPlatformServices(); }

    // The widget's place in the window.
    QRect at(const QWidget* w) const { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }
    // Each is wholly above, or wholly left of, the next.
    static bool above(const QRect& a, const QRect& b) { return a.bottom() < b.top(); }
    // QRect::right() is left + width - 1, so touching neighbours pass: a box at x 0 with width 10
    // ends at 9, which is less than a neighbour's 10. An overlap of one pixel fails.
    static bool leftOf(const QRect& a, const QRect& b) { return a.right() < b.left(); }
    // Not symmetric: the vertical centre of b must fall within a. Callers pass the edit field or
    // slider as a, so a label of another height still counts as long as its middle lies within the
    // control.
    static bool sameLine(const QRect& a, const QRect& b) { return a.top() <= b.center().y() && b.center().y() <= a.bottom(); }

    // Climbs from a, starting with a itself, and returns the innermost widget that is b or
    // contains it. The separate equality test is needed because isAncestorOf() is false for a
    // widget and itself.
    static QWidget* commonAncestor(QWidget* a, QWidget* b) {
        for (QWidget* w = a; w != nullptr; w = w->parentWidget())
            if (w == b || w->isAncestorOf(b)) return w;
        return nullptr;
    }
    // Uses EXPECT because gtest's fatal assertions cannot be used in a function that returns a
    // value. A missing label is recorded as a failure and still comes back as null, so callers
    // must check the result before using it.
    QLabel* labelSaying(const char* text) const {
        QLabel* found = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == text) {
                EXPECT_EQ(found, nullptr) << "two labels " << text;
                found = label;
            }
        EXPECT_NE(found, nullptr) << "no label " << text;
        return found;
    }
    // The item whose control the widget is.
    std::string itemOf(const QWidget* w) const {
        // Counts the box itself as well as its descendants, so a path field's edit and its file
        // button both map to the same name.
        auto in = [w](const QWidget* box) { return box == w || box->isAncestorOf(w); };
        if (in(state.sourceField->lineEdit()->parentWidget())) return "source";
        if (in(state.outputField->lineEdit()->parentWidget())) return "output";
        if (state.videoGroup->buttons()->buttons().contains(const_cast<QWidget*>(w))) return "video";
        if (state.audioGroup->buttons()->buttons().contains(const_cast<QWidget*>(w))) return "audio";
        if (w == state.progressSlider->slider()) return "slider";
        if (w == state.encodeButton->button()) return "encode";
        if (w == state.abortButton->button()) return "abort";
        // An unexpected Tab stop gets this name, which then appears in the visited list and fails
        // the comparison there.
        return "other";
    }

    RecordingHost host;
    RunState state;
    QWidget* window = nullptr;
};

TEST_F(MainWindow, KeepsSevenDistinctHandlesOfItsItemTree) {
    cGuiGroup* root = state.window->rootGroup();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->horizontal());
    // Fatal, because the fixed indexes below would otherwise read past the end of a shorter list.
    ASSERT_EQ(root->items().size(), 5u);
    EXPECT_EQ(root->items()[0], state.sourceField);
    EXPECT_EQ(root->items()[1], state.outputField);
    EXPECT_EQ(root->items()[3], state.progressSlider);

    // The cast gives null when the item is not a group, so both rows are asserted before they are
    // used.
    auto* codecRow = dynamic_cast<cGuiGroup*>(root->items()[2]);
    auto* buttonRow = dynamic_cast<cGuiGroup*>(root->items()[4]);
    ASSERT_NE(codecRow, nullptr);
    ASSERT_NE(buttonRow, nullptr);
    EXPECT_TRUE(codecRow->horizontal());
    EXPECT_TRUE(buttonRow->horizontal());
    EXPECT_EQ(codecRow->items(), (std::vector<cGuiItem*>{state.videoGroup, state.audioGroup}));
    EXPECT_EQ(buttonRow->items(), (std::vector<cGuiItem*>{state.encodeButton, state.abortButton}));

    // A set drops duplicates, so seven entries prove that no two handles are equal. One null would
    // still count as a distinct entry, hence the separate check for it.
    const std::set<const void*> handles{state.sourceField,    state.outputField,  state.videoGroup, state.audioGroup,
                                        state.progressSlider, state.encodeButton, state.abortButton};
    EXPECT_EQ(handles.size(), 7u);
    EXPECT_EQ(handles.count(nullptr), 0u);
    EXPECT_EQ(state.progressSlider->label(), "Progress");
    EXPECT_EQ(state.progressSlider->minimum(), 0);
    EXPECT_EQ(state.progressSlider->maximum(), 100);
}

TEST_F(MainWindow, ShowsItsControlsInOrderWithTheirFirstStates) {
    EXPECT_EQ(window->windowTitle(), "Quillvex 0.1 Alpha");
    EXPECT_FALSE(window->acceptDrops());
    EXPECT_TRUE(state.window->isOpen());
    EXPECT_FALSE(state.window->getCloseRequest(true));
    EXPECT_FALSE(state.window->rememberedGeometry().has_value());
    QWidgetList shown;
    // topLevelWidgets() also lists hidden widgets, so only the visible ones are collected; the
    // main window must be the only one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown << w;
    EXPECT_EQ(shown, QWidgetList{window});

    // The path fields: label in front, empty, at most 256 characters, and a
    // file button beside.
    QLineEdit* source = state.sourceField->lineEdit();
    QLineEdit* output = state.outputField->lineEdit();
    for (auto [label, edit] : {std::pair{"Soucre", source}, std::pair{"Output", output}}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(edit->text(), "");
        // With a plain QLineEdit length limit, the first 256 characters would be kept. Expecting
        // an empty text tells refusal from truncation, and leaves the field empty for the state
        // checks below.
        edit->insert(QString(257, QLatin1Char('x')));  // refused whole
        EXPECT_EQ(edit->text(), "");
        QLabel* front = labelSaying(label);
        ASSERT_NE(front, nullptr);
        EXPECT_TRUE(leftOf(at(front), at(edit)) && sameLine(at(edit), at(front)));
        auto* pick = edit->parentWidget()->findChild<QToolButton*>();
        ASSERT_NE(pick, nullptr);
        EXPECT_FALSE(pick->icon().isNull());
        EXPECT_TRUE(leftOf(at(edit), at(pick)) && sameLine(at(edit), at(pick)));
    }
    EXPECT_EQ(state.sourceField->getState(), "");
    EXPECT_EQ(state.outputField->getState(), "");

    // The codec groups: every entry in list order, the first one on.
    const QStringList videoEntries{"DivX", "x264", "MPEG (noch nicht implementiert)",
                                   "MPEG2 (noch nicht implementiert)", "Xvid"};
    const QStringList audioEntries{"MP3", "AAC (noch nicht implementiert)", "PCM", "MPEG2 (noch nicht implementiert)",
                                   "OGG (noch nicht implementiert)"};
    for (auto [group, entries] : {std::pair{state.videoGroup, videoEntries}, std::pair{state.audioGroup, audioEntries}}) {
        QList<QAbstractButton*> buttons = group->buttons()->buttons();
        ASSERT_EQ(buttons.size(), entries.size());
        EXPECT_TRUE(group->buttons()->exclusive());
        for (int i = 0; i < entries.size(); ++i) {
            // Looks the button up by its id, not its position, so the ids must run from 0 in list
            // order. The group's state of 0 below is thus the first entry's id.
            QAbstractButton* b = group->buttons()->button(i);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), entries[i]);
            EXPECT_EQ(b->isChecked(), i == 0) << entries[i].toStdString();
            if (i > 0) {
                EXPECT_TRUE(above(at(group->buttons()->button(i - 1)), at(b)));
            }
        }
        EXPECT_EQ(group->getState(), 0);
    }

    // The slider: label in front, 0 to 100, at 0, its value shown beside.
    QSlider* slider = state.progressSlider->slider();
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(state.progressSlider->getState(), 0);
    // A missing label has already been reported by the helper; the condition only avoids using
    // null.
    if (QLabel* front = labelSaying("Progress")) {
        EXPECT_TRUE(leftOf(at(front), at(slider)) && sameLine(at(slider), at(front)));
    }
    // Takes the first label under the slider's parent. If that were the one in front, its text
    // would be "Progress" and the comparison with "0" would fail.
    auto* value = slider->parentWidget()->findChild<QLabel*>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), "0");
    EXPECT_TRUE(value->isVisible());

    // The buttons: their text on a framed face, no image.
    QPushButton* encode = state.encodeButton->button();
    QPushButton* abort = state.abortButton->button();
    EXPECT_EQ(encode->text(), "Encode");
    EXPECT_EQ(abort->text(), "Abort");
    for (QPushButton* b : {encode, abort}) {
        EXPECT_FALSE(b->isFlat());
        EXPECT_TRUE(b->icon().isNull());
    }

    // Top to bottom, and side by side within the rows.
    QWidget* video = state.videoGroup->buttons()->button(0)->parentWidget();
    QWidget* audio = state.audioGroup->buttons()->button(0)->parentWidget();
    EXPECT_TRUE(above(at(source), at(output)));
    EXPECT_TRUE(above(at(output), at(video)));
    EXPECT_TRUE(above(at(output), at(audio)));
    EXPECT_TRUE(leftOf(at(video), at(audio)));
    // Both groups are compared with the slider because they stand side by side and either could
    // reach lower.
    EXPECT_TRUE(above(at(video), at(slider)) && above(at(audio), at(slider)));
    EXPECT_TRUE(above(at(slider), at(encode)));
    EXPECT_TRUE(leftOf(at(encode), at(abort)));

    // The nesting: the rows are groups of their own inside the root group;
    // no group has a frame or a title.
    QWidget* codecRow = commonAncestor(video, audio);
    // If the buttons were placed straight into the root group, this would yield root itself, and
    // the inequality check below would fail.
    QWidget* buttonRow = commonAncestor(encode, abort);
    QWidget* root = commonAncestor(source, output);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, window);
    // Meeting the source field only at root shows that the row lies within root and that the field
    // is not inside the row.
    EXPECT_EQ(commonAncestor(codecRow, source), root);
    EXPECT_EQ(commonAncestor(buttonRow, slider), root);
    EXPECT_EQ(commonAncestor(codecRow, buttonRow), root);
    EXPECT_NE(codecRow, root);
    EXPECT_NE(buttonRow, root);
    for (QWidget* group : {root, codecRow, buttonRow}) {
        EXPECT_EQ(qobject_cast<QFrame*>(group), nullptr);
        EXPECT_EQ(group->windowTitle(), "");
    }

    // The codec groups have no labels: an empty one stands in front of each;
    // the buttons have none.
    QList<QLabel*> rowLabels = codecRow->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rowLabels.size(), 2);
    for (QLabel* label : rowLabels) EXPECT_EQ(label->text(), "");
    // The order of child widgets need not be their order on screen, so either label may be the one
    // in front of the video group.
    EXPECT_TRUE(leftOf(at(rowLabels[0]), at(video)) || leftOf(at(rowLabels[1]), at(video)));
    EXPECT_TRUE(buttonRow->findChildren<QLabel*>().isEmpty());

    // The "Soucre" field has the keyboard, and nothing was reported.
    EXPECT_EQ(QApplication::focusWidget(), source);
    // Delivers pending events first, so a report caused by one of them would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(guiAppClient->queuedReports(), 0u);
}

TEST_F(MainWindow, TabGoesThroughTheControlsInTheOrderAdded) {
    std::vector<std::string> visited;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, state.sourceField->lineEdit());
    // The bound ends the test if focus never returns to the start. The check after the loop then
    // fails instead of the loop hanging.
    for (int step = 0; step < 20; ++step) {
        std::string item = itemOf(focus);
        // Successive stops within one item count once: the source edit followed by its file button
        // gives a single "source". An item left and entered again would be listed twice.
        if (visited.empty() || visited.back() != item) visited.push_back(item);
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        // Leaves before the starting field is recorded again, so a full round lists "source" only
        // once.
        if (focus == state.sourceField->lineEdit()) break;
    }
    EXPECT_EQ(focus, state.sourceField->lineEdit());
    EXPECT_EQ(visited, (std::vector<std::string>{"source", "output", "video", "audio", "slider", "encode", "abort"}));
}

TEST_F(MainWindow, ClosingHidesItAndKeepsItsPlace) {
    // Read before closing, so the remembered geometry is compared with the place the window had
    // while it was shown.
    QRect shown = window->geometry();
    closeMainWindow(state);
    EXPECT_FALSE(state.window->isOpen());
    EXPECT_FALSE(window->isVisible());
    // Fatal, because the optional is dereferenced next.
    ASSERT_TRUE(state.window->rememberedGeometry().has_value());
    EXPECT_EQ(*state.window->rememberedGeometry(), shown);
    EXPECT_EQ(guiAppClient->queuedReports(), 0u);
}

}  // namespace
