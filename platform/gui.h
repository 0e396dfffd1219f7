// The GUI class layer over Qt Widgets: the application, its client, windows
// built from groups and items, and the report queue through which changed
// items reach the program.
#pragma once

#include <QIcon>
#include <QRect>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QWidget;
class QLineEdit;
class QButtonGroup;
class QSlider;
class QPushButton;

class cApp;
class cGuiWindow;
class cGuiGroup;
class cGuiToolkitWindow;

// Something the application builds once, in the order of registration.
class cAppClient {
public:
    virtual ~cAppClient() = default;
    virtual void build(cApp& app) = 0;
};

// The process's application: a title and the clients built with it.
class cApp {
public:
    void initTitle(const char* title);
    void registerClient(cAppClient* client);
    void unregisterClient(cAppClient* client);
    // Builds every registered client once.
    void build();

    bool isBuilt() const { return built_; }
    const std::optional<std::string>& title() const { return title_; }

    // Set by a kill command from the commodities exchange; nothing reads it.
    bool quitRequest = false;

private:
    std::vector<cAppClient*> clients_;
    std::optional<std::string> title_;
    bool built_ = false;
};

// A control of a window. The pointer an add operation returns is the item's
// handle, and the very pointer its reports carry.
class cGuiItem {
public:
    cGuiItem(const cGuiItem&) = delete;
    cGuiItem& operator=(const cGuiItem&) = delete;
    virtual ~cGuiItem() = default;

    cGuiWindow& window() const { return window_; }
    const std::string& label() const { return label_; }

protected:
    cGuiItem(cGuiWindow& window, const char* label, bool labelled)
        : window_(window), label_(label ? label : ""), labelled_(labelled) {}

    // Makes the item's widgets as children of parent; returns the one that
    // stands in the group's layout.
    virtual QWidget* makeWidgets(QWidget* parent, int& madeCount) = 0;
    // Queues a report of this item; errors are reported at once and dropped.
    void report();

private:
    friend class cGuiGroup;
    cGuiWindow& window_;
    std::string label_;
    bool labelled_;  // a label stands in front of the item
};

class cGuiGroup final : public cGuiItem {
public:
    cGuiGroup(cGuiWindow& window, bool horizontal) : cGuiItem(window, nullptr, false), horizontal_(horizontal) {}
    bool horizontal() const { return horizontal_; }
    const std::vector<cGuiItem*>& items() const { return items_; }

private:
    friend class cGuiWindow;
    QWidget* makeWidgets(QWidget* parent, int& madeCount) override;
    bool horizontal_;
    std::vector<cGuiItem*> items_;
};

// A one-line path field with a button that opens a file requester. It holds
// at most maxLength characters and never a 0 byte: a paste or a choice that
// does not fit is refused whole.
class cGuiPathString final : public cGuiItem {
public:
    cGuiPathString(cGuiWindow& window, const char* label) : cGuiItem(window, label, true) {}
    // The field's text in the library form of a path; never absent. The text
    // belongs to the field and is replaced at the next call.
    const std::string& getState();

    static constexpr int maxLength = 256;
    QLineEdit* lineEdit() const { return edit_; }

private:
    QWidget* makeWidgets(QWidget* parent, int& madeCount) override;
    void openRequester();
    void acknowledge();

    QLineEdit* edit_ = nullptr;
    std::string text_;
    bool edited_ = false;         // typed into since the last acknowledge
    bool requesterOpen_ = false;
    bool choiceRefused_ = false;  // the requester's choice does not fit
};

// One radio button per entry of a choice list (closed by a null entry).
class cGuiRadioChoice final : public cGuiItem {
public:
    cGuiRadioChoice(cGuiWindow& window, const char* label, const char* const* entries)
        : cGuiItem(window, label, true), entries_(entries) {}
    // The 0-based index of the active entry.
    int getState() const;

    QButtonGroup* buttons() const { return buttons_; }

private:
    QWidget* makeWidgets(QWidget* parent, int& madeCount) override;

    const char* const* entries_;
    int active_ = 0;
    QButtonGroup* buttons_ = nullptr;
};

class cGuiSlider final : public cGuiItem {
public:
    cGuiSlider(cGuiWindow& window, const char* label, int minimum, int maximum)
        : cGuiItem(window, label, true), minimum_(minimum), maximum_(maximum), value_(minimum) {}
    // Sets the value; one outside minimum..maximum is refused (ERR_EMU).
    // Returns the slider itself.
    cGuiSlider* setState(int value);
    int getState() const { return value_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    QSlider* slider() const { return slider_; }

private:
    QWidget* makeWidgets(QWidget* parent, int& madeCount) override;

    int minimum_, maximum_, value_;
    QSlider* slider_ = nullptr;
};

// A push button that acts when the mouse button is released over it.
class cGuiButton final : public cGuiItem {
public:
    cGuiButton(cGuiWindow& window, const char* label) : cGuiItem(window, label, false) {}
    QPushButton* button() const { return button_; }

private:
    QWidget* makeWidgets(QWidget* parent, int& madeCount) override;
    QPushButton* button_ = nullptr;
};

class cGuiWindow {
public:
    explicit cGuiWindow(const char* title);
    ~cGuiWindow();
    cGuiWindow(const cGuiWindow&) = delete;
    cGuiWindow& operator=(const cGuiWindow&) = delete;

    // The window's first group becomes its root; each later one is added to
    // the current group and becomes current.
    cGuiGroup* beginGroupVertical(const char* title = nullptr);
    cGuiGroup* beginGroupHorizontal(const char* title = nullptr);
    cGuiPathString* addPathString(const char* label);
    cGuiRadioChoice* addRadioChoice(const char* label, const char* const* entries);
    cGuiSlider* addSlider(const char* label, int minimum, int maximum);
    cGuiButton* addButton(const char* label);
    void endGroup();

    // Makes the toolkit window and, unless keepClosed, opens it.
    void build(bool keepClosed);
    // Closes an open window, remembering its place and size unless it is
    // minimized; a closed window is left as it is.
    void close();
    // The close-request flag; cleared unless keep.
    bool getCloseRequest(bool keep);

    const char* title() const { return title_; }
    bool isOpen() const { return open_; }
    cGuiGroup* rootGroup() const { return root_; }
    QWidget* widget() const;
    const std::optional<QRect>& rememberedGeometry() const { return geometry_; }

private:
    friend class cGuiAppClient;
    friend class cGuiToolkitWindow;
    friend cGuiItem* waitForChangedGuiItem(cGuiWindow** window);
    template <class T, class... Args>
    T* addItem(const char* operation, Args&&... args);
    cGuiGroup* beginGroup(bool horizontal);

    const char* title_;
    std::vector<std::unique_ptr<cGuiItem>> items_;  // in the order added
    cGuiGroup* root_ = nullptr;
    std::vector<cGuiGroup*> open_groups_;
    std::unique_ptr<cGuiToolkitWindow> toolkitWindow_;
    std::optional<QRect> geometry_;
    bool open_ = false;
    bool closeRequest_ = false;
};

// One change: the item that changed, or none for a window-level event.
struct cGuiReport {
    cGuiItem* item;
    cGuiWindow* window;
    bool closeRequest;
};

// The commodities exchange's commands to an application.
enum class CxCommand { kill, disable, enable, appear, disappear };

// The GUI half of the application: the toolkit's application object, the
// windows and the report queue.
class cGuiAppClient final : public cAppClient {
public:
    cGuiAppClient();
    ~cGuiAppClient() override;
    cGuiAppClient(const cGuiAppClient&) = delete;
    cGuiAppClient& operator=(const cGuiAppClient&) = delete;

    void build(cApp& app) override;
    bool isBuilt() const { return application_ != nullptr; }

    // Takes the window into the client's keeping.
    void add(cGuiWindow* window);

    void queueReport(const cGuiReport& report);
    std::optional<cGuiReport> takeReport();
    std::size_t queuedReports() const;

    // The broker's entry point: kill queues a window-level report without a
    // close request and sets the application's quit request; the others
    // are not reported.
    void brokerCommand(CxCommand command);

    QApplication* application() const { return application_.get(); }
    const std::string& title() const { return title_; }
    const std::string& baseName() const { return baseName_; }
    const std::string& versionText() const { return versionText_; }
    const std::optional<QIcon>& icon() const { return icon_; }

private:
    void destroyWindow(cGuiWindow* window);

    std::unique_ptr<QApplication> application_;
    int qtArgc_ = 1;
    char* qtArgv_[2] = {nullptr, nullptr};
    std::string programPath_;
    std::string title_, baseName_, versionText_;
    std::optional<QIcon> icon_;
    std::vector<std::unique_ptr<cGuiWindow>> windows_;
    std::deque<cGuiReport> queue_;
    mutable std::mutex lock_;
};

// The application object and its GUI client, made when the services start.
extern cApp* cAppHost;
extern cGuiAppClient* guiAppClient;

// Asked before the toolkit makes its application ("application") or a window
// ("window"); a test can make it refuse.
extern bool (*toolkitRefuses)(const char* object);

// Titles the application (after the program's file name when title is null)
// and builds it.
void BuildApp(const char* title = nullptr);
// A new, empty, closed window of the application.
cGuiWindow* CreateGuiWindow(const char* title);
// Hands over the oldest report, waiting for the toolkit's input until there
// is one. Returns its item, null for a window-level event.
cGuiItem* waitForChangedGuiItem(cGuiWindow** window = nullptr);

// The program's file name: what follows the last "/", ":" or "\" of its path.
std::string programFileName(const std::string& path);
// The application's title, base name and version text for a file name.
std::string applicationTitle(const std::string& fileName);
std::string applicationBaseName(const std::string& fileName);
std::string applicationVersionText(const std::string& fileName);
