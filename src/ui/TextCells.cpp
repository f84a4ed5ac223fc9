/*
 * Measures and paints the wrapped text of a table cell, lays selectable labels over it and builds
 * its menu. `TextCellMetrics::height`, `paintTextCell` and the constructor of TextCellEditor each
 * walk the pieces from `shownPieces` with the same measure, padding, insets and spacing, so a
 * change to that arithmetic in one must be made in the others, or rows, drawn text and labels
 * drift apart. The editor also records where each shown character comes from, so that a copy gives
 * the source text and not the line breaks and ellipses that wrapping put in.
 */
#include "ui/TextCells.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "localization/AppLanguage.h"
#include "platform/Text.h"
#include "ui/QtText.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
const QString emDash = QStringLiteral("—");

} // namespace

TextCellMetrics::TextCellMetrics()
    : primary(theme::font(theme::cellText, QFont::Medium))
    , regular(theme::font(theme::cellText))
{
}

// A marked cell gives a piece for each text its lines show; any other cell gives exactly one, with
// a dash standing in for an empty value.
std::vector<QString> shownPieces(const TextCell& cell)
{
    if (cell.marked()) {
        std::vector<QString> pieces;
        for (const std::string_view text : cell.lines->shownTexts(cell.primary)) {
            pieces.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
        return pieces;
    }
    return {cell.value.isEmpty() ? emDash : cell.value};
}

double TextCellMetrics::height(const TextCell& cell, double width)
{
    TextMeasure& measure = measureFor(cell.primary);
    std::vector<MeasuredText> pieces;
    for (const QString& piece : shownPieces(cell)) {
        pieces.push_back(measure.measure(piece));
    }
    // Passed on to the other overload, so that a cell measured here and a row measured beforehand
    // get their height from the same sum.
    const std::vector<MeasuredSpan> spans(pieces.begin(), pieces.end());
    return height(spans, cell.primary, cell.visibleLines, width);
}

// Two pieces of three lines and one line come to four line heights, the padding and inset above
// and below, and one gap of 2 * segmentSpacing + 1, the 1 being the separator. `visibleLines` is
// applied to each piece by itself, not to the cell as a whole.
double TextCellMetrics::height(
    std::span<const MeasuredSpan> pieces, bool isPrimary, std::optional<int> visibleLines, double width) const
{
    const TextMeasure& measure = isPrimary ? primary : regular;
    const double textWidth = width - 2 * padding - 2 * insetX;
    double height = 2 * padding + 2 * insetY;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            height += 2 * segmentSpacing + 1;
        }
        height += measure.lineCount(pieces[i], textWidth, visibleLines) * measure.lineHeight();
    }
    return height;
}

// With `withText` false the tint and the separators are still painted, at the same places, and
// only the text is left out.
void paintTextCell(QPainter& painter, const QRectF& rect, const TextCell& cell, TextCellMetrics& metrics, bool withText,
    const QColor& rowBackground)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    TextMeasure& measure = metrics.measureFor(cell.primary);
    const std::vector<QString> pieces = shownPieces(cell);
    // Wrapped once for both: the cell is as tall as the lines drawn in it (the row may be taller for another
    // column), worked out as TextCellMetrics::height does.
    const double textWidth = rect.width() - 2 * TextCellMetrics::padding - 2 * TextCellMetrics::insetX;
    std::vector<std::vector<QString>> lines;
    double textHeight = 2 * TextCellMetrics::padding + 2 * TextCellMetrics::insetY;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            textHeight += 2 * TextCellMetrics::segmentSpacing + 1;
        }
        lines.push_back(measure.wrapLines(pieces[i], textWidth, cell.visibleLines));
        textHeight += static_cast<double>(lines.back().size()) * measure.lineHeight();
    }
    // In a row made taller by another column the tinted frame ends with this cell's own text; in a
    // shorter one it stays within the row.
    const double height = std::min(rect.height(), textHeight);
    const QRectF frame(rect.left() + TextCellMetrics::padding, rect.top() + TextCellMetrics::padding,
        rect.width() - 2 * TextCellMetrics::padding, height - 2 * TextCellMetrics::padding);
    if (cell.needsRecording) {
        const QColor tint = theme::withAlpha(theme::red(), 0.13);
        // Given a valid row background, the tint is combined with it first; without one the
        // translucent tint is painted as it is.
        theme::fillRounded(painter, frame, 6, rowBackground.isValid() ? theme::over(rowBackground, tint) : tint);
    }
    const QRectF content = frame.adjusted(
        TextCellMetrics::insetX, TextCellMetrics::insetY, -TextCellMetrics::insetX, -TextCellMetrics::insetY);
    const bool marked = cell.marked();
    double y = content.top();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            y += TextCellMetrics::segmentSpacing;
            painter.setPen(QPen(theme::withAlpha(theme::primary(), 0.12), 1));
            // A pen one unit wide is centred on its line, so the half puts it over one whole unit:
            // at y = 20 it covers 20 to 21, which the step below then skips.
            painter.drawLine(QPointF(content.left(), y + 0.5), QPointF(content.right(), y + 0.5));
            y += 1 + TextCellMetrics::segmentSpacing;
        }
        // A marked cell's pieces come from its lines, so an empty `value` does not mean that a
        // dash is shown there.
        const bool dash = !marked && cell.value.isEmpty();
        painter.setPen(dash ? theme::tertiary() : theme::primary());
        if (withText) {
            drawLines(painter, QPointF(content.left(), y), lines[i], measure);
        }
        // Moves on even when no text was drawn, as the next separator depends on it.
        y += static_cast<double>(lines[i].size()) * measure.lineHeight();
    }
    painter.restore();
}

namespace {
QString shownText(const std::vector<QString>& lines)
{
    QStringList joined;
    for (const QString& line : lines) {
        joined.append(line);
    }
    // One line feed between two lines, which `mapLines` counts as one character too.
    return joined.join(QLatin1Char('\n'));
}

// Where each character of the drawn lines (joined by line feeds) comes from in the text: the lines are the text's
// own characters in order, save for a blank or line break at which a line ends and an ellipsis at a cut.
TextCellEditor::Shown mapLines(const QString& text, const std::vector<QString>& lines)
{
    // `origin` gets one number for each character of the joined lines, breaks included, so a
    // position in the label indexes it directly; -1 marks a character that is not from the text.
    TextCellEditor::Shown shown {text, {}};
    qsizetype at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        for (const QChar c : line) {
            // `at` moves only on a match, so an added ellipsis does not lose the place. "one two"
            // drawn as "one" and "two" gives 0 1 2, then 3 for the break, then 4 5 6.
            if (at < text.size() && text[at] == c) {
                shown.origin.push_back(at++);
            } else {
                shown.origin.push_back(-1);
            }
        }
        if (i + 1 < lines.size()) {
            // The break between two lines stands for the blank or line break there, if the text has one.
            if (at < text.size() && (text::isNewline(text[at].unicode()) || text[at] == QLatin1Char(' '))) {
                shown.origin.push_back(at++);
            } else {
                // A word cut in the middle has nothing between its halves: the break gets -1 and
                // the next line goes on from the same `at`.
                shown.origin.push_back(-1);
            }
        }
    }
    return shown;
}
} // namespace

// Makes one label per piece, where `paintTextCell` draws that piece. `labels_` and `shown_` grow
// together, since `selectedText` finds a label's mapping by its index. The labels are children of
// the editor and are deleted with it.
TextCellEditor::TextCellEditor(const TextCell& cell, TextCellMetrics& metrics, const QRect& rect, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(rect);
    TextMeasure& measure = metrics.measureFor(cell.primary);
    const double left = TextCellMetrics::padding + TextCellMetrics::insetX;
    const double width = rect.width() - 2 * left;
    const bool marked = cell.marked();
    double y = TextCellMetrics::padding + TextCellMetrics::insetY;
    const std::vector<QString> pieces = shownPieces(cell);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            // The whole gap in one step: the spacing, the separator's one unit and the spacing
            // again.
            y += 2 * TextCellMetrics::segmentSpacing + 1;
        }
        const std::vector<QString> lines = measure.wrapLines(pieces[i], width, cell.visibleLines);
        Shown shown = mapLines(pieces[i], lines);
        auto* label = new QLabel(this);
        // Plain text keeps characters that look like markup from being interpreted, which would
        // also shift the positions `origin` is indexed by.
        label->setTextFormat(Qt::PlainText);
        label->setText(lines.empty() ? QString() : shownText(lines));
        label->installEventFilter(this);
        shown_.push_back(std::move(shown));
        label->setFont(measure.font());
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A click on the text selects its row and leaves the keys with the table; only a selection made takes the
        // focus, for its copy.
        label->setFocusPolicy(Qt::NoFocus);
        // The cell's own menu, not the label's, answers a right click.
        label->setContextMenuPolicy(Qt::NoContextMenu);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setMargin(0);
        label->setIndent(0);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, !marked && cell.value.isEmpty() ? theme::tertiary() : theme::primary());
        label->setPalette(palette);
        const double height = static_cast<double>(lines.size()) * measure.lineHeight();
        // `toAlignedRect` rounds outwards, so fractions do not cost the label any room: a top of
        // 10.4 and a height of 32 + 1 give 10 to 44.
        label->setGeometry(QRectF(left, y, width + 2, height + 1).toAlignedRect());
        labels_.push_back(label);
        y += height;
    }
}

// Gives the stretch of the piece's own text that the selection covers. Of the label's string only
// the length is used, as its characters include the added breaks.
QString TextCellEditor::selectedText(const QLabel& label) const
{
    const auto found = std::find(labels_.begin(), labels_.end(), &label);
    if (found == labels_.end() || !label.hasSelectedText()) {
        return {};
    }
    const Shown& shown = shown_[static_cast<std::size_t>(found - labels_.begin())];
    const qsizetype start = label.selectionStart();
    const qsizetype end = std::min<qsizetype>(start + label.selectedText().size(), shown.origin.size());
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = std::max<qsizetype>(start, 0); i < end; ++i) {
        const qsizetype origin = shown.origin[static_cast<std::size_t>(i)];
        if (origin >= 0) {
            // Characters with no origin are passed over, so a selection of just the ellipsis
            // copies nothing, and one that ends in it stops at the last real character.
            first = first < 0 ? origin : first;
            last = origin;
        }
    }
    // Taken from the text in one piece: with "one two" wrapped after "one", selecting from "e" to
    // "t" gives origins 2 to 4 and so "e t", with its blank instead of a line break.
    return first < 0 ? QString() : shown.text.mid(first, last - first + 1);
}

bool TextCellEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (label == nullptr || std::find(labels_.begin(), labels_.end(), label) == labels_.end()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The copy is answered here, before any shortcut of the window could take the keys.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            // An accepted override makes Qt deliver the keys as an ordinary key press, which the
            // next case handles.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            if (label->hasSelectedText()) {
                QGuiApplication::clipboard()->setText(selectedText(*label));
            }
            // Consumed with or without a selection; passed on, it would let the label copy its
            // drawn lines, breaks included.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (label->hasSelectedText()) {
            // The label's policy refuses focus by click, but an explicit call still gives it, and
            // without it the copy keys would not reach this filter.
            label->setFocus(Qt::MouseFocusReason);
        }
        // The label offers its own text to middle-click pasting once the mouse lets go; the text itself replaces it.
        if (QGuiApplication::clipboard()->supportsSelection()) {
            // The zero delay lets the label handle the release first. As the timer's context, the
            // label also cancels the call if it is deleted before then.
            QTimer::singleShot(0, label, [this, label] {
                if (label->hasSelectedText()) {
                    QGuiApplication::clipboard()->setText(selectedText(*label), QClipboard::Selection);
                }
            });
        }
        break;
    default:
        break;
    }
    // The release goes on to the label as well, which needs it to finish its own selection.
    return QWidget::eventFilter(watched, event);
}

bool TextCellEditor::hasSelectedText() const
{
    return std::any_of(labels_.begin(), labels_.end(), [](const QLabel* label) { return label->hasSelectedText(); });
}

// The value goes through UTF-8 and back, because `plainText` works on the script's byte strings.
QString plainTextForCopy(const QString& value, const ScriptBlock& block)
{
    return QString::fromStdString(block.plainText(value.toStdString()));
}

std::vector<ContextMenuAction> textCellMenu(
    const QString& value, const ScriptBlock& block, bool splitDisabled, std::function<void()> onSplit)
{
    const Strings& s = currentStrings();
    ContextMenuAction copy;
    copy.title = qs(s.copyText.view());
    copy.systemImage = QStringLiteral("doc.on.doc");
    // The text is worked out while the menu is built and held by the handler, so the copy does not
    // depend on `value` or `block` still being there when it is chosen.
    copy.handler = [text = plainTextForCopy(value, block)] { QGuiApplication::clipboard()->setText(text); };
    ContextMenuAction split;
    split.title = qs(s.splitIntoSentences.view());
    split.systemImage = QStringLiteral("scissors");
    // A split that is not possible stays in the menu, disabled, so the menu has the same two
    // entries either way.
    split.enabled = !splitDisabled;
    split.handler = std::move(onSplit);
    return {copy, split};
}

} // namespace qb::ui
