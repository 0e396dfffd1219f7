// The mark at which both sides of the start-up figure end: the top window's
// first frame painted. The filter sees the window's first paint event, which
// comes before its children's, and posts the close behind it, so the window
// closes once the whole frame has been painted and handed to the screen.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

class CloseAfterFirstFrame final : public QObject {
public:
    explicit CloseAfterFirstFrame(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            QTimer::singleShot(0, window_, [window = window_] { window->close(); });
        }
        return false;
    }

private:
    QWidget* window_;
};
