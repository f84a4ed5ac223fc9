#include "ui/QtPanels.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <vector>

#include "ui/Theme.h"

namespace qb::ui {

namespace {

// The program's own file dialog rather than the desktop's: only it can show the hint inside the panel and match
// the extensions in any letter case behind a filter that reads plainly. It creates, renames and deletes nothing.
void prepare(QFileDialog& dialog, const std::string& hint)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (auto* newFolder = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"))) {
        newFolder->hide();
    }
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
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
    for (int row = 0; row < grid->rowCount(); ++row) {
        stretches.push_back(grid->rowStretch(row));
        grid->setRowStretch(row, 0);
    }
    const int columns = grid->columnCount();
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

std::optional<std::filesystem::path> chosen(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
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
    box.setWindowModality(Qt::ApplicationModal);
}
} // namespace

QString QtPanels::startFolder(const std::optional<std::filesystem::path>& lastChoice) const
{
    std::vector<std::filesystem::path> candidates;
    if (lastChoice) {
        candidates.push_back(*lastChoice);
    }
    if (!dataFolder_.empty()) {
        candidates.push_back(dataFolder_ / "Projects");
        candidates.push_back(dataFolder_);
    }
    for (const std::filesystem::path& folder : candidates) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) {
            return QString::fromStdString(folder.string());
        }
    }
    return QDir::homePath();
}

std::optional<std::filesystem::path> QtPanels::chooseProjectFolder(const std::string& message)
{
    QFileDialog dialog(window_);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    prepare(dialog, message);
    dialog.setDirectory(startFolder(lastProjectChoice_));
    std::optional<std::filesystem::path> folder = chosen(dialog);
    if (folder) {
        lastProjectChoice_ = folder->parent_path();
    }
    return folder;
}

std::optional<std::filesystem::path> QtPanels::chooseScriptFile(const std::string& message)
{
    QFileDialog dialog(window_);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepare(dialog, message);
    dialog.setNameFilter(QStringLiteral("JSON, XLSX (*.json *.xlsx)"));
    // Without the case-sensitive flag the dialog's own model matches "Script.XLSX" too.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setDirectory(startFolder(lastScriptChoice_));
    std::optional<std::filesystem::path> file = chosen(dialog);
    if (file) {
        lastScriptChoice_ = file->parent_path();
    }
    return file;
}

void QtPanels::showWarning(const std::string& text, const std::string& informativeText)
{
    QMessageBox box(window_);
    prepare(box, text, informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtPanels::askWarning(const std::string& text, const std::string& informativeText, const std::string& firstButton,
    const std::string& secondButton)
{
    QMessageBox box(window_);
    prepare(box, text, informativeText);
    QPushButton* first = box.addButton(escapeMnemonic(QString::fromStdString(firstButton)), QMessageBox::AcceptRole);
    box.addButton(escapeMnemonic(QString::fromStdString(secondButton)), QMessageBox::RejectRole);
    box.setDefaultButton(first);
    box.exec();
    return box.clickedButton() == first;
}

} // namespace qb::ui
