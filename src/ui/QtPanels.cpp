/*
 * Builds the file choosers and warnings, shows them without blocking and passes their answers to
 * callbacks. Each public request creates a dialog on the heap, prepares it and ends in ask, which
 * runs the callback when the dialog finishes, returns activation and focus to the main window and
 * has the dialog deleted. The choosers go through choose on the way, which sets the start folder
 * and remembers where the choice was made, separately for projects and scripts. The closing
 * handler uses this object, so it must outlive every open dialog.
 */
#include "ui/QtPanels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <vector>

#include "ui/Theme.h"
#include "ui/WindowActivation.h"

namespace qb::ui {

namespace {

// The program's own file dialog rather than the desktop's: only it can show the hint inside the panel and match
// the extensions in any letter case behind a filter that reads plainly. It creates, renames and deletes nothing.
void prepare(QFileDialog& dialog, const std::string& hint)
{
    // Set before the lookups below: the button and the grid are parts of Qt's own dialog, and a
    // native one need not have them.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, true);
    if (auto* newFolder = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"))) {
        newFolder->hide();
    }
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    // Without the expected grid the chooser still works, only without its hint.
    if (grid == nullptr) {
        return;
    }
    // The hint goes in a row of its own above the dialog's rows, which move down by one.
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    std::vector<int> stretches;
    // A stretch belongs to the row number, not to the items in it, so it is noted and cleared here
    // and set again one row further down. A stretch of row 1, for example, ends up on row 2.
    for (int row = 0; row < grid->rowCount(); ++row) {
        stretches.push_back(grid->rowStretch(row));
        grid->setRowStretch(row, 0);
    }
    const int columns = grid->columnCount();
    // Taking an item renumbers the rest, so index 0 is read until none is left. The position has
    // to be asked for first, since the grid forgets it with the item. Between takeAt and addItem
    // the items belong to no layout.
    while (grid->count() > 0) {
        Placed p {};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.push_back(p);
    }
    auto* label = new QLabel(QString::fromStdString(hint));
    label->setObjectName(QStringLiteral("hint"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, columns);
    for (const Placed& p : placed) {
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan, p.item->alignment());
    }
    for (std::size_t row = 0; row < stretches.size(); ++row) {
        grid->setRowStretch(static_cast<int>(row) + 1, stretches[row]);
    }
}

std::optional<std::filesystem::path> selectedPath(const QFileDialog& dialog)
{
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void prepare(QMessageBox& box, const std::string& text, const std::string& informativeText)
{
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    box.setInformativeText(QString::fromStdString(informativeText));
    // The text format set above reaches the main text only; the informative label would guess markup.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
}
} // namespace

QString QtPanels::startFolder(const std::optional<std::filesystem::path>& lastChoice) const
{
    std::vector<std::filesystem::path> candidates;
    if (lastChoice) {
        candidates.push_back(*lastChoice);
    }
    // With an empty data folder, "Projects" would be a relative path and be looked up in the
    // current directory.
    if (!dataFolder_.empty()) {
        candidates.push_back(dataFolder_ / "Projects");
        candidates.push_back(dataFolder_);
    }
    for (const std::filesystem::path& folder : candidates) {
        // The overload with an error code does not throw: a folder that is gone or cannot be
        // examined counts as no directory, and the next candidate is tried.
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) {
            return QString::fromStdString(folder.string());
        }
    }
    return QDir::homePath();
}

void QtPanels::ask(QDialog* dialog, std::function<void()> closed)
{
    // Noted before the dialog is shown and takes the focus. The guarded pointer turns null if the
    // widget is destroyed while the dialog is open.
    const QPointer<QWidget> before = QApplication::focusWidget();
    // finished comes once, from done(), whatever closed the dialog (a button, Escape, the window's close).
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, before, closed = std::move(closed)] {
        // Hidden before the callback, so that anything the callback shows does not appear beside
        // this dialog. The dialog itself must live on until then, as the callbacks read the chosen
        // file or button from it, and deleteLater is needed because this runs inside its own
        // signal.
        dialog->hide();
        closed();
        giveBackFocus(before);
        dialog->deleteLater();
    });
    // Not open(): that makes the dialog modal to the main window alone.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void QtPanels::giveBackFocus(const QPointer<QWidget>& before) const
{
    if (window_ == nullptr) {
        return;
    }
    activateAgain(*window_);
    // A widget of some other window does not get the focus back; like a hidden or disabled one, it
    // leaves the choice to the fallback.
    if (before && before->window() == window_ && before->isVisible() && before->isEnabled()) {
        before->setFocus(Qt::ActiveWindowFocusReason);
    } else if (focusFallback_) {
        focusFallback_();
    }
}

void QtPanels::chooseProjectFolder(const std::string& message, Chosen chosen)
{
    auto* dialog = new QFileDialog(window_);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    prepare(*dialog, message);
    choose(dialog, lastProjectChoice_, std::move(chosen));
}

void QtPanels::chooseScriptFile(const std::string& message, Chosen chosen)
{
    auto* dialog = new QFileDialog(window_);
    dialog->setFileMode(QFileDialog::ExistingFile);
    prepare(*dialog, message);
    dialog->setNameFilter(QStringLiteral("JSON, XLSX (*.json *.xlsx)"));
    // Without the case-sensitive flag the dialog's own model matches "Script.XLSX" too.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    choose(dialog, lastScriptChoice_, std::move(chosen));
}

void QtPanels::choose(QFileDialog* dialog, std::optional<std::filesystem::path>& lastChoice, Chosen chosen)
{
    dialog->setDirectory(startFolder(lastChoice));
    // The reference is to a member of this object, so it is still valid when the dialog closes
    // long after this call has returned. Choosing /a/Projects/Film stores /a/Projects, and the
    // next chooser opens there, beside the last choice. A cancelled dialog leaves the stored
    // folder alone and passes on an empty path.
    ask(dialog, [dialog, &lastChoice, chosen = std::move(chosen)] {
        std::optional<std::filesystem::path> path = selectedPath(*dialog);
        if (path) {
            lastChoice = path->parent_path();
        }
        chosen(std::move(path));
    });
}

void QtPanels::showWarning(const std::string& text, const std::string& informativeText)
{
    auto* box = new QMessageBox(window_);
    prepare(*box, text, informativeText);
    box->setStandardButtons(QMessageBox::Ok);
    ask(box, [] {});
}

void QtPanels::askWarning(const std::string& text, const std::string& informativeText, const std::string& firstButton,
    const std::string& secondButton, Answered answered)
{
    auto* box = new QMessageBox(window_);
    prepare(*box, text, informativeText);
    QPushButton* first = box->addButton(escapeMnemonic(QString::fromStdString(firstButton)), QMessageBox::AcceptRole);
    box->addButton(escapeMnemonic(QString::fromStdString(secondButton)), QMessageBox::RejectRole);
    box->setDefaultButton(first);
    // Only the first button answers true; the second one, Escape and closing the window all answer
    // false.
    ask(box, [box, first, answered = std::move(answered)] { answered(box->clickedButton() == first); });
}

} // namespace qb::ui
