// A bare Qt program: one empty window, shown, closed at the first turn of the
// event loop, and the program quits. Built with BENCH_REFERENCE_WINDOW, the
// window holds one label, one line edit with the keyboard focus and one tool
// button with the style's file icon: what the first text, the first text
// field and the first icon of any window cost (a reference, not the
// baseline).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#ifdef BENCH_REFERENCE_WINDOW
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#endif

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
#ifdef BENCH_REFERENCE_WINDOW
    auto* row = new QHBoxLayout(&window);
    row->addWidget(new QLabel(QStringLiteral("Output"), &window));
    auto* field = new QLineEdit(&window);
    row->addWidget(field);
    auto* pick = new QToolButton(&window);
    pick->setIcon(window.style()->standardIcon(QStyle::SP_FileIcon));
    row->addWidget(pick);
    field->setFocus();
#endif
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    return application.exec();
}
