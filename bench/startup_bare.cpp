// A bare Qt program: its window shown, closed once its first frame is
// painted, and the program quits. Built with BENCH_TWIN_WINDOW, the window is
// the program's own written directly in Qt: the same widgets in the same
// layouts, the same texts and the keyboard focus in the first field. Without
// it the window is empty, the floor beneath any window.
#include <QApplication>
#include <QWidget>
#ifdef BENCH_TWIN_WINDOW
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#endif

#include "first_frame.h"

#ifdef BENCH_TWIN_WINDOW
namespace {

// The path fields take an edit whole or not at all, as the program's do.
class PathText final : public QValidator {
public:
    using QValidator::QValidator;
    // An Invalid answer makes the line edit drop the change and keep its old text, and
    // Intermediate is never returned. The limit holds for the whole text after the edit: with 250
    // characters present, pasting 6 is taken and pasting 7 is refused entirely.
    State validate(QString& text, int&) const override {
        return text.size() <= 256 && !text.contains(QChar(0)) ? Acceptable : Invalid;
    }
};

QLabel* frontLabel(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Fills row LINE of the grid, with the label in column 0 and the edit and its button together in
// column 1. The edit is handed back so that the caller can give it the focus.
QLineEdit* pathField(QGridLayout* grid, int line, const char* label, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(box);
    // setValidator() does not take ownership, so the edit is also made the validator's parent and
    // deletes it.
    edit->setValidator(new PathText(edit));
    auto* pick = new QToolButton(box);
    pick->setIcon(box->style()->standardIcon(QStyle::SP_FileIcon));
    pick->setToolTip(QStringLiteral("Select File"));
    row->addWidget(edit, 1);
    row->addWidget(pick);
    grid->addWidget(frontLabel(label, parent), line, 0);
    grid->addWidget(box, line, 1);
    return edit;
}

// ENTRIES must end with nullptr, the loop's only stop. The first entry starts checked, and each
// button's id is its index in the list.
void radioChoice(QHBoxLayout* codecs, const char* const* entries, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QButtonGroup(box);
    for (int i = 0; entries[i] != nullptr; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(entries[i]), box);
        button->setChecked(i == 0);
        buttons->addButton(button, i);
        column->addWidget(button);
    }
    // The empty label stands where a caption would. With stretch 0 here and 1 for the box, the two
    // radio boxes share the spare width and the labels get none.
    codecs->addWidget(frontLabel("", parent), 0);
    codecs->addWidget(box, 1);
}

void buildWindow(QWidget& window) {
    static const char* const video[] = {"DivX", "x264", "MPEG (noch nicht implementiert)",
                                        "MPEG2 (noch nicht implementiert)", "Xvid", nullptr};
    static const char* const audio[] = {"MP3", "AAC (noch nicht implementiert)", "PCM",
                                        "MPEG2 (noch nicht implementiert)", "OGG (noch nicht implementiert)",
                                        nullptr};
    window.setWindowTitle(QStringLiteral("Quillvex 0.1 Alpha"));
    window.setAcceptDrops(false);
    auto* content = new QVBoxLayout(&window);
    auto* root = new QWidget(&window);
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);
    QLineEdit* source = pathField(grid, 0, "Soucre", root);
    pathField(grid, 1, "Output", root);

    auto* codecBox = new QWidget(root);
    auto* codecs = new QHBoxLayout(codecBox);
    codecs->setContentsMargins(0, 0, 0, 0);
    radioChoice(codecs, video, codecBox);
    radioChoice(codecs, audio, codecBox);
    // Row 2, column 0, one row high and two columns wide: the codecs lie across the label column
    // too.
    grid->addWidget(codecBox, 2, 0, 1, 2);

    auto* sliderBox = new QWidget(root);
    auto* sliderRow = new QHBoxLayout(sliderBox);
    sliderRow->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, sliderBox);
    slider->setRange(0, 100);
    slider->setValue(0);
    slider->setTracking(true);
    auto* shown = new QLabel(QString::number(0), sliderBox);
    // Room for the widest value, 100, is kept from the start, so a longer number needs no new
    // layout.
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QString::number(100)));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliderRow->addWidget(slider, 1);
    sliderRow->addWidget(shown);
    grid->addWidget(frontLabel("Progress", root), 3, 0);
    grid->addWidget(sliderBox, 3, 1);

    auto* buttonBox = new QWidget(root);
    auto* buttons = new QHBoxLayout(buttonBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(new QPushButton(QStringLiteral("Encode"), buttonBox), 1);
    buttons->addWidget(new QPushButton(QStringLiteral("Abort"), buttonBox), 1);
    grid->addWidget(buttonBox, 4, 0, 1, 2);
    // Spare width goes to the field column; the label column stays as wide as its contents need.
    grid->setColumnStretch(1, 1);

    content->addWidget(root);
    // The stretch takes the spare height, which keeps the rows together at the top of a taller
    // window.
    content->addStretch(1);
    // The window is not shown yet; Qt remembers the choice and gives the field the focus once the
    // window becomes active.
    source->setFocus(Qt::OtherFocusReason);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
#ifdef BENCH_TWIN_WINDOW
    buildWindow(window);
#endif
    window.show();
    window.activateWindow();
    // The filter has to be in place before the event loop delivers the first paint. The window,
    // its parent, deletes it. Its close() shuts the last window, which by Qt's default ends
    // exec().
    new CloseAfterFirstFrame(&window);
    return application.exec();
}
