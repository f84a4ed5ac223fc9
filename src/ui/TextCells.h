#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "controller/BlockLines.h"
#include "model/Models.h"
#include "ui/ContextMenu.h"
#include "ui/TextMeasure.h"

class QLabel;
class QPainter;

namespace qb::ui {

// One script or video text cell as the table draws it.
struct TextCell {
    QString value;
    // The row's block's lines as the controller worked them out, for a script text; none for a video text.
    const BlockLines* lines = nullptr;
    bool primary = false; // the English text
    bool needsRecording = false;
    std::optional<int> visibleLines;

    // The block is marked into voice lines, each shown apart.
    bool marked() const { return lines != nullptr && lines->marked; }
};

class TextCellMetrics final {
public:
    TextCellMetrics();

    static constexpr double padding = 4; // between the column's edges and the cell
    static constexpr double insetX = 7;
    static constexpr double insetY = 6;
    static constexpr double segmentSpacing = 8;

    TextMeasure primary;
    TextMeasure regular;

    TextMeasure& measureFor(bool isPrimary) { return isPrimary ? primary : regular; }
    double height(const TextCell& cell, double width);
    // The same from the shown pieces measured beforehand.
    double height(
        std::span<const MeasuredSpan> pieces, bool isPrimary, std::optional<int> visibleLines, double width) const;
};

// The texts a cell shows: the voice lines' texts for a block with markers, as the controller split them, else the
// whole text.
std::vector<QString> shownPieces(const TextCell& cell);

// Paints the cell; without its text when a selectable editor lies over it. `rowBackground` is the row's own
// colour without the selection's: the tint of a text to be recorded is laid over it, so it reads as the same red in
// the selected row.
void paintTextCell(QPainter& painter, const QRectF& rect, const TextCell& cell, TextCellMetrics& metrics,
    bool withText = true, const QColor& rowBackground = {});

// The text of one cell as selectable labels, laid exactly over the painted text, so that part of it can be selected
// with the mouse and copied. The table keeps one, under the pointer.
// The labels hold the lines as drawn, broken where the text wraps; what is copied is the text itself, so a wrap
// never becomes a line break on the clipboard.
class TextCellEditor final : public QWidget {
    Q_OBJECT

public:
    TextCellEditor(const TextCell& cell, TextCellMetrics& metrics, const QRect& rect, QWidget* parent);

    bool hasSelectedText() const;
    const std::vector<QLabel*>& labels() const { return labels_; }
    // The part of the text that the selection in the label covers.
    QString selectedText(const QLabel& label) const;

    struct Shown {
        QString text;
        // For each character of the label, where it comes from in `text`; -1 for a break the wrapping added.
        std::vector<qsizetype> origin;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QLabel*> labels_;
    std::vector<Shown> shown_;
};

// What "Copy text" puts on the clipboard: the voice lines' texts, one per line; the text itself when no
// marker line yields a line.
QString plainTextForCopy(const QString& value, const ScriptBlock& block);

// The script text cells' right-click entries, with the titles of the language in force now.
std::vector<ContextMenuAction> textCellMenu(
    const QString& value, const ScriptBlock& block, bool splitDisabled, std::function<void()> onSplit);

} // namespace qb::ui
