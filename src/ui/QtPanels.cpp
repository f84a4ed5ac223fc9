#include "ui/QtPanels.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ui/Theme.h"

namespace qb::ui {

namespace {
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

std::optional<std::filesystem::path> QtPanels::chooseProjectFolder(const std::string& message)
{
    QFileDialog dialog(window_, QString::fromStdString(message));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    return chosen(dialog);
}

std::optional<std::filesystem::path> QtPanels::chooseScriptFile(const std::string& message)
{
    QFileDialog dialog(window_, QString::fromStdString(message));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Any letter case of either extension.
    dialog.setNameFilter(QStringLiteral("JSON, XLSX (*.[jJ][sS][oO][nN] *.[xX][lL][sS][xX])"));
    dialog.setWindowModality(Qt::ApplicationModal);
    return chosen(dialog);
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
