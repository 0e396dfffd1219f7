// The path field: a one-line text that holds a path whole, with a button
// that opens a file requester.
#include "gui.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QToolButton>
#include <QValidator>

namespace {

// What a path field can hold: at most maxLength characters and no U+0000,
// which no path can carry. An edit that would leave the field holding
// anything else (a paste, a drop, a key typed at the limit) is undone whole,
// so the field never cuts a text.
class PathText final : public QValidator {
public:
    using QValidator::QValidator;
    static bool holds(const QString& text) {
        return text.size() <= cGuiPathString::maxLength && !text.contains(QChar(0));
    }
    State validate(QString& text, int&) const override { return holds(text) ? Acceptable : Invalid; }
};

// Hides the platform's icon files (names ending in ".info") in the requester.
class HideIconFiles final : public QSortFilterProxyModel {
protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || !files->fileName(index).endsWith(QLatin1String(".info"));
    }
};

void tellChoiceTooLong(QWidget* window) {
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Select File"),
        QStringLiteral("The chosen path is longer than the %1 characters that the field holds.")
            .arg(cGuiPathString::maxLength),
        QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace

const std::string& cGuiPathString::getState() {
    if (edit_ != nullptr) text_ = edit_->text().toStdString();
    return text_;
}

QWidget* cGuiPathString::makeWidgets(QWidget* parent, int& madeCount) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(box);
    edit_->setValidator(new PathText(edit_));
    auto* pick = new QToolButton(box);
    pick->setIcon(box->style()->standardIcon(QStyle::SP_FileIcon));
    pick->setToolTip(QStringLiteral("Select File"));
    row->addWidget(edit_, 1);
    row->addWidget(pick);
    ++madeCount;

    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this] { edited_ = true; });
    QObject::connect(edit_, &QLineEdit::returnPressed, edit_, [this] { acknowledge(); });
    // Leaving the field after typing into it acknowledges the text too, so
    // that what the field shows is what a following action uses.
    QObject::connect(edit_, &QLineEdit::editingFinished, edit_, [this] {
        if (edited_ && !requesterOpen_) acknowledge();
    });
    QObject::connect(pick, &QToolButton::clicked, edit_, [this] { openRequester(); });
    return box;
}

void cGuiPathString::acknowledge() {
    edited_ = false;
    report();
}

void cGuiPathString::openRequester() {
    auto* dialog = new QFileDialog(edit_->window(), QStringLiteral("Select File"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setProxyModel(new HideIconFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QString text = edit_->text();
    if (!text.isEmpty()) {
        int cut = text.lastIndexOf(QLatin1Char('/'));
        QString drawer = cut < 0 ? QString() : text.left(cut + 1);
        QString file = text.mid(cut + 1);
        if (!drawer.isEmpty()) dialog->setDirectory(drawer);
        if (!file.isEmpty()) dialog->selectFile(file);
    }
    // The focus leaving the field for the requester is no acknowledge.
    requesterOpen_ = true;
    choiceRefused_ = false;
    QObject::connect(dialog, &QFileDialog::fileSelected, edit_, [this](const QString& chosen) {
        if (!PathText::holds(chosen)) {
            choiceRefused_ = true;
            return;
        }
        edit_->setText(chosen);
        acknowledge();
    });
    // Once the requester is closed without a choice that the field took, an
    // edit made before it opened counts as leaving the field would have made
    // it count; the toolkit does not tell of that leaving again.
    QObject::connect(dialog, &QFileDialog::finished, edit_, [this] {
        requesterOpen_ = false;
        if (edited_) acknowledge();
        if (choiceRefused_) tellChoiceTooLong(edit_->window());
    });
    dialog->open();
}
