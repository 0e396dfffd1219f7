/*
 * Puts a polling interface over Qt's callbacks. Widget signals go through queueFromCallback into
 * the client's report queue, and waitForChangedGuiItem runs Qt's event processing until it can
 * hand one report out. The order of calls is BuildApp, then CreateGuiWindow, then groups and items
 * nested in the window, then the window's build, which makes the widgets from that tree. The
 * client owns the windows and a window owns its items; groups only point to theirs.
 */
#include "gui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "error.h"
#include "services.h"
#include "text.h"

cApp* cAppHost = nullptr;
cGuiAppClient* guiAppClient = nullptr;
// A replacement that returns true for "window" makes cGuiWindow::build() raise ERR_ERR before a
// widget exists.
bool (*toolkitRefuses)(const char* object) = [](const char*) { return false; };

namespace {

// Queues a report from inside a toolkit callback. An error cannot travel on
// through the toolkit: it is reported at once, errorCode is put back, and the
// report is lost.
void queueFromCallback(const cGuiReport& report, const char* noClient) {
    SavedError saved = SavedError::take();
    try {
        if (guiAppClient == nullptr) raiseError(ERR_BUG, noClient);
        guiAppClient->queueReport(report);
    } catch (...) {
        noteCaughtException();
        reportUncaughtException();
        errorCode = saved.code;
    }
}

}  // namespace

// The toolkit window: its close button only asks; the program decides.
class cGuiToolkitWindow final : public QWidget {
public:
    explicit cGuiToolkitWindow(cGuiWindow& owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps Qt from hiding the window. The true in the report makes
        // waitForChangedGuiItem set closeRequest_ when the report is taken out, not at this
        // moment.
        event->ignore();
        queueFromCallback({nullptr, &owner_, true}, "cGuiWindow.closeEvent(); no application client");
    }

private:
    cGuiWindow& owner_;
};

namespace {

QLabel* frontLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text.c_str()), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// ---- application naming

std::string programFileName(const std::string& path) {
    // "Work:tools/enc" gives "enc"; a path without a separator comes back whole, and one that ends
    // in a separator gives an empty name.
    std::size_t cut = path.find_last_of("/:\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

namespace {

bool asciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Cuts to length first, then replaces byte by byte, so a multi-byte UTF-8 letter turns into
// several replacements. From "my enc.1" the title becomes "my enc 1" and the base name "my_enc_1".
std::string keepOnly(const std::string& name, std::size_t length, const char* alsoKept, char replacement) {
    std::string out = name.substr(0, length);
    for (char& c : out) {
        auto byte = static_cast<unsigned char>(c);
        // The test for 0 is needed because strchr also finds the terminator of alsoKept and would
        // let a 0 byte through.
        if (!asciiAlnum(byte) && (byte == 0 || std::strchr(alsoKept, byte) == nullptr)) c = replacement;
    }
    return out;
}

}  // namespace

std::string applicationTitle(const std::string& fileName) { return keepOnly(fileName, 30, " -_", ' '); }
std::string applicationBaseName(const std::string& fileName) { return keepOnly(fileName, 28, "-_", '_'); }
std::string applicationVersionText(const std::string& fileName) {
    return joinStrings({"$", "VER", ": ", fileName});
}

// ---- cApp

void cApp::initTitle(const char* title) { title_ = std::string(title); }

void cApp::registerClient(cAppClient* client) { clients_.push_back(client); }

void cApp::unregisterClient(cAppClient* client) {
    // Removes every entry of this client, even if it was registered twice; an unknown client
    // changes nothing.
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void cApp::build() {
    if (built_) raiseError(ERR_EMU, "cApp.build(); already used build()");
    if (!title_) raiseError(ERR_EMU, "cApp.build(); initTitle() was not used");
    // Set before the clients are built: if one of them throws, the application still counts as
    // built and a second build() is refused.
    built_ = true;
    for (cAppClient* client : clients_) client->build(*this);
}

// ---- cGuiAppClient

cGuiAppClient::cGuiAppClient() = default;

void cGuiAppClient::build(cApp& app) {
    // The dereference relies on cApp::build(), which refuses to run its clients while no title is
    // set.
    const std::string& fileName = *app.title();
    title_ = applicationTitle(fileName);
    baseName_ = applicationBaseName(fileName);
    versionText_ = applicationVersionText(fileName);
    programPath_ = argumentCount > 0 && argumentVector != nullptr && argumentVector[0] != nullptr
                       ? std::string(argumentVector[0])
                       : fileName;

    if (toolkitRefuses("application")) raiseError(ERR_ERR, "cGuiAppClient.build(); failed to create GUI");
    // The program keeps nothing from one run to the next. The toolkit's own
    // settings (the file requester's history, last drawer and view) are
    // pointed at a place that can never be made, so none are read back and
    // saving them fails without a word.
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
        QSettings::setPath(QSettings::NativeFormat, scope, QStringLiteral("/dev/null/settings"));
    // The program takes no arguments, so the toolkit sees none either.
    qtArgv_[0] = programPath_.data();
    // QApplication goes on referring to the argc and argv it was given, so they are members and
    // not locals, and programPath_ must not change from here on. isBuilt() is true once this is
    // assigned.
    application_ = std::make_unique<QApplication>(qtArgc_, qtArgv_);
    QCoreApplication::setApplicationName(QString::fromUtf8(baseName_.c_str()));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(versionText_.c_str()));
    // Hiding the last window must not make Qt quit: the program's own loop decides when the run
    // ends.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // A program at "/opt/enc" looks for "/opt/enc.png"; without that file icon_ stays empty.
    std::string iconPath = programPath_ + ".png";
    if (QFileInfo(QString::fromStdString(iconPath)).isFile()) {
        icon_ = QIcon(QString::fromUtf8(iconPath.c_str()));
        QApplication::setWindowIcon(*icon_);
    }
}

// The members then go in reverse order: the reports still queued, the icon,
// and last the toolkit's application.
cGuiAppClient::~cGuiAppClient() {
    while (!windows_.empty()) destroyWindow(windows_.back().get());
}

void cGuiAppClient::destroyWindow(cGuiWindow* window) {
    window->close();
    // Erasing the entry deletes the window together with its items, so the pointer must not be
    // dereferenced after this step.
    auto it = std::find_if(windows_.begin(), windows_.end(), [window](auto& w) { return w.get() == window; });
    if (it != windows_.end()) windows_.erase(it);
    // Closing may have queued a last report of the window: none outlives it.
    std::lock_guard<std::mutex> hold(lock_);
    // Only compares addresses, as the window itself is already gone. Reports of other windows keep
    // their order.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [window](const cGuiReport& r) { return r.window == window; }),
                 queue_.end());
}

// The vector entry is a unique_ptr built from the raw pointer, so the caller must not delete the
// window afterwards.
void cGuiAppClient::add(cGuiWindow* window) { windows_.emplace_back(window); }

void cGuiAppClient::queueReport(const cGuiReport& report) {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(report);
}

std::optional<cGuiReport> cGuiAppClient::takeReport() {
    std::lock_guard<std::mutex> hold(lock_);
    if (queue_.empty()) return std::nullopt;
    // Copied before pop_front() destroys the entry; together with push_back in queueReport this
    // hands reports out oldest first.
    cGuiReport report = queue_.front();
    queue_.pop_front();
    return report;
}

std::size_t cGuiAppClient::queuedReports() const {
    std::lock_guard<std::mutex> hold(lock_);
    return queue_.size();
}

void cGuiAppClient::brokerCommand(CxCommand command) {
    if (command != CxCommand::kill) return;
    // Carries neither an item nor a close request, so taking it leaves the window's closeRequest_
    // alone. Before the first window is added, the report's window is null too.
    queueReport({nullptr, windows_.empty() ? nullptr : windows_.front().get(), false});
    if (cAppHost != nullptr) cAppHost->quitRequest = true;
}

// ---- the procedures

void BuildApp(const char* title) {
    if (cAppHost == nullptr) raiseError(ERR_EPU, "cGuiHost; BuildApp(); the platform's services are not started");
    if (title != nullptr) {
        cAppHost->initTitle(title);
    } else if (argumentCount > 0 && argumentVector != nullptr && argumentVector[0] != nullptr) {
        // When there is no program path either, no title is set here, and build() below raises
        // ERR_EMU unless one was given earlier.
        cAppHost->initTitle(programFileName(argumentVector[0]).c_str());
    }
    cAppHost->build();
}

cGuiWindow* CreateGuiWindow(const char* title) {
    if (guiAppClient == nullptr || !guiAppClient->isBuilt())
        raiseError(ERR_EPU, "cGuiHost; CreateGuiWindow(); cApp.build() must be called first");
    auto window = std::make_unique<cGuiWindow>(title);
    // Must come before release(): if storing the pointer throws, the unique_ptr still frees the
    // window.
    guiAppClient->add(window.get());
    return window.release();
}

cGuiItem* waitForChangedGuiItem(cGuiWindow** window) {
    if (guiAppClient == nullptr || !guiAppClient->isBuilt())
        raiseError(ERR_EPU, "cGuiHost; waitForChangedGuiItem(); cApp.build() must be called first");
    for (;;) {
        // The queue is looked at before waiting, since one round of event processing can queue
        // several reports; the later ones are then returned without blocking.
        if (std::optional<cGuiReport> report = guiAppClient->takeReport()) {
            if (report->item == nullptr && report->window != nullptr && report->closeRequest)
                report->window->closeRequest_ = true;
            if (window != nullptr) *window = report->window;
            return report->item;
        }
        // Sleeps until Qt has events. Many of them, such as repaints, queue no report, hence the
        // surrounding loop.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Without a running exec() loop, processEvents() does not carry out deleteLater()
        // requests, so they would pile up if not sent here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- items

void cGuiItem::report() {
    queueFromCallback({this, &window_, false}, "cGuiItem.report(); no application client");
}

QWidget* cGuiGroup::makeWidgets(QWidget* parent, int& madeCount) {
    auto* box = new QWidget(parent);
    // Each item's makeWidgets adds one, groups included; cGuiWindow::build() compares the sum with
    // the number of items it owns.
    ++madeCount;
    if (horizontal_) {
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        // The items share the width; their labels keep only what they need.
        for (cGuiItem* item : items_) {
            if (item->labelled_) row->addWidget(frontLabel(item->label(), box), 0);
            row->addWidget(item->makeWidgets(box, madeCount), 1);
        }
    } else {
        // Labels in a column of their own, so that the fields line up.
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        int line = 0;
        for (cGuiItem* item : items_) {
            if (item->labelled_) {
                grid->addWidget(frontLabel(item->label(), box), line, 0);
                grid->addWidget(item->makeWidgets(box, madeCount), line, 1);
            } else {
                // Items without a front label, such as buttons and nested groups, span both the
                // label and the field column.
                grid->addWidget(item->makeWidgets(box, madeCount), line, 0, 1, 2);
            }
            ++line;
        }
        grid->setColumnStretch(1, 1);
    }
    return box;
}

// Before the widgets exist this is the initial entry, 0. Afterwards Qt is asked, which answers -1
// if no button is checked, as with an empty list.
int cGuiRadioChoice::getState() const { return buttons_ != nullptr ? buttons_->checkedId() : active_; }

QWidget* cGuiRadioChoice::makeWidgets(QWidget* parent, int& madeCount) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    buttons_ = new QButtonGroup(box);
    for (int i = 0; entries_ != nullptr && entries_[i] != nullptr; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(entries_[i]), box);
        // The signal is connected only after this loop, so checking the initial entry queues no
        // report.
        button->setChecked(i == active_);
        // The index serves as the button's id, which is what getState() returns and what the
        // handler below stores.
        buttons_->addButton(button, i);
        column->addWidget(button);
    }
    ++madeCount;
    // The old entry's "off" is no change of its own: only the new one reports.
    QObject::connect(buttons_, &QButtonGroup::idToggled, box, [this](int id, bool on) {
        if (!on) return;
        active_ = id;
        report();
    });
    return box;
}

cGuiSlider* cGuiSlider::setState(int value) {
    if (value < minimum_ || value > maximum_)
        raiseError(ERR_EMU, "cGuiSlider.setState(); number outside of min/max range");
    value_ = value;
    // Once the widget exists, a value that differs from the current one fires valueChanged, so a
    // change made by the program queues a report just as a user's does. Setting the same value
    // again queues none.
    if (slider_ != nullptr) slider_->setValue(value);
    return this;
}

QWidget* cGuiSlider::makeWidgets(QWidget* parent, int& madeCount) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    slider_ = new QSlider(Qt::Horizontal, box);
    // The range has to be set before the value: a new QSlider runs from 0 to 99 and would clip a
    // value of 150 to 99.
    slider_->setRange(minimum_, maximum_);
    slider_->setValue(value_);
    slider_->setTracking(true);
    auto* shown = new QLabel(QString::number(value_), box);
    // Reserves room for the largest number. With a maximum of 100, going from 9 to 10 does not
    // shift the slider beside it.
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QString::number(maximum_)));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(slider_, 1);
    row->addWidget(shown);
    ++madeCount;
    QObject::connect(slider_, &QSlider::valueChanged, box, [this, shown](int value) {
        // Stored before the report is queued, so getState() is already current when the program
        // receives it.
        value_ = value;
        shown->setNum(value);
        report();
    });
    return box;
}

QWidget* cGuiButton::makeWidgets(QWidget* parent, int& madeCount) {
    button_ = new QPushButton(QString::fromUtf8(label().c_str()), parent);
    ++madeCount;
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { report(); });
    return button_;
}

// ---- cGuiWindow

cGuiWindow::cGuiWindow(const char* title) : title_(title) {}
// Defined here because the unique_ptr member can only delete cGuiToolkitWindow where that class is
// complete; the header merely declares it.
cGuiWindow::~cGuiWindow() = default;

QWidget* cGuiWindow::widget() const { return toolkitWindow_.get(); }

cGuiGroup* cGuiWindow::beginGroup(bool horizontal) {
    // A root with no group open means the root was already ended, so another group would have no
    // parent.
    if (root_ != nullptr && open_groups_.empty())
        raiseError(ERR_EMU, "cGuiWindow.beginGroup(); a window can only have one root group");
    auto group = std::make_unique<cGuiGroup>(*this, horizontal);
    cGuiGroup* made = group.get();
    items_.push_back(std::move(group));
    if (root_ == nullptr)
        root_ = made;
    else
        open_groups_.back()->items_.push_back(made);
    // The new group becomes the innermost open one, and items added next go into it until
    // endGroup() makes its parent current again.
    open_groups_.push_back(made);
    return made;
}

cGuiGroup* cGuiWindow::beginGroupVertical(const char*) { return beginGroup(false); }
cGuiGroup* cGuiWindow::beginGroupHorizontal(const char*) { return beginGroup(true); }

// Common path of the add methods: the window's list owns the item, the innermost open group lists
// it for layout. operation is the full error text and must be a literal, because raiseError keeps
// only the pointer.
template <class T, class... Args>
T* cGuiWindow::addItem(const char* operation, Args&&... args) {
    if (open_groups_.empty()) raiseError(ERR_EMU, operation);
    auto item = std::make_unique<T>(*this, static_cast<Args&&>(args)...);
    T* made = item.get();
    items_.push_back(std::move(item));
    open_groups_.back()->items_.push_back(made);
    return made;
}

cGuiPathString* cGuiWindow::addPathString(const char* label) {
    return addItem<cGuiPathString>("cGuiWindow.addPathString(); must be done inside a group", label);
}

cGuiRadioChoice* cGuiWindow::addRadioChoice(const char* label, const char* const* entries) {
    return addItem<cGuiRadioChoice>("cGuiWindow.addRadioChoice(); must be done inside a group", label, entries);
}

cGuiSlider* cGuiWindow::addSlider(const char* label, int minimum, int maximum) {
    return addItem<cGuiSlider>("cGuiWindow.addSlider(); must be done inside a group", label, minimum, maximum);
}

cGuiButton* cGuiWindow::addButton(const char* label) {
    return addItem<cGuiButton>("cGuiWindow.addButton(); must be done inside a group", label);
}

void cGuiWindow::endGroup() {
    if (open_groups_.empty()) raiseError(ERR_EMU, "cGuiWindow.endGroup(); already closed all groups");
    open_groups_.pop_back();
}

void cGuiWindow::build(bool keepClosed) {
    if (!open_groups_.empty()) raiseError(ERR_EMU, "cGuiWindow.build(); an endGroup() call is missing");
    // The widgets are made once; a later build() skips this block and merely shows the window
    // again, unless keepClosed.
    if (toolkitWindow_ == nullptr) {
        if (toolkitRefuses("window")) raiseError(ERR_ERR, "cGuiWindow.build(); failed to create GUI");
        // Held in a local until complete, so a throw below destroys the half-made window and
        // leaves toolkitWindow_ null.
        auto made = std::make_unique<cGuiToolkitWindow>(*this);
        made->setWindowTitle(QString::fromUtf8(title_));
        made->setAcceptDrops(false);
        auto* content = new QVBoxLayout(made.get());
        int madeCount = 0;
        if (root_ != nullptr) content->addWidget(root_->makeWidgets(made.get(), madeCount));
        content->addStretch(1);
        // A root group with two path fields and one button is four items, so four must have been
        // made.
        if (madeCount != static_cast<int>(items_.size()))
            raiseError(ERR_BUG, "cGuiWindow.build(); objectCount was wrong");
        if (geometry_) made->setGeometry(*geometry_);
        toolkitWindow_ = std::move(made);
        // The first text field takes the keyboard; the tab order is the
        // order in which the items were added, which is the order made.
        for (auto& item : items_) {
            if (auto* path = dynamic_cast<cGuiPathString*>(item.get())) {
                path->lineEdit()->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    if (keepClosed) return;
    // Drops a close request left from an earlier opening, which would otherwise look like a new
    // one.
    closeRequest_ = false;
    open_ = true;
    toolkitWindow_->show();
    toolkitWindow_->activateWindow();
}

void cGuiWindow::close() {
    // Also covers a window never built: open_ is set only after toolkitWindow_ exists, so the
    // pointer is valid below.
    if (!open_) return;
    if (!(toolkitWindow_->windowState() & Qt::WindowMinimized)) geometry_ = toolkitWindow_->geometry();
    toolkitWindow_->hide();
    open_ = false;
}

bool cGuiWindow::getCloseRequest(bool keep) {
    // Copied before clearing: with keep false, one request gives true once and false on the next
    // call.
    bool request = closeRequest_;
    if (!keep) closeRequest_ = false;
    return request;
}
