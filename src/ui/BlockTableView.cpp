#include "ui/BlockTableView.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "platform/CheckedCaches.h"
#include "platform/Memory.h"
#include "ui/BlockTableMenus.h"
#include "ui/BlockTableModel.h"
#include "ui/LineLimit.h"
#include "ui/QtText.h"
#include "ui/RecordClicks.h"
#include "ui/ShellTexts.h"
#include "ui/Theme.h"

namespace qb::ui {

namespace {
using Column = BlockTableModel::Column;
} // namespace

BlockTableView::BlockTableView(BlockTableModel& model, QWidget* parent)
    : QTableView(parent)
    , model_(model)
    , rowHeights_(*this, model, textMetrics_, audioMetrics_)
    , columns_(*this)
    , keys_(*this)
    , editor_(*this, textMetrics_)
    , delegate_(*this)
{
    setObjectName("blockTable");
    setModel(&model_);
    setItemDelegate(&delegate_);
    nameForAssistiveTechnology();
    setUpRows();
    setUpColumns();
    connectRowHeights();
    connectEditorClosing();
    connectViewUpdates();
    // The search keys are made while idle, after the first paint; a view gone before its paint lets them go on.
    model_.holdIdleWork([view = QPointer<const BlockTableView>(this)] {
        return view && view->isVisible() && !view->rowHeights_.hasPainted();
    });
    connect(this, &QObject::destroyed, &model_, &BlockTableModel::resumeIdleWork);
    rowHeights_.updateAll();
    showSelection();
}

void BlockTableView::nameForAssistiveTechnology()
{
    setAccessibleName(qs(ShellTexts::of(InterfaceLanguage::shared().language()).table));
}

void BlockTableView::setUpRows()
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(20);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(minimumRowHeight);
    verticalHeader()->setDefaultSectionSize(minimumRowHeight);
}

void BlockTableView::setUpColumns()
{
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFont(theme::font(theme::caption, QFont::DemiBold));
    columns_.setUp();
    setColumnHidden(Column::videoRussianColumn, true);
    setColumnHidden(Column::videoEnglishColumn, true);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        columns_.sectionResized(column, size);
        editor_.close();
        rowHeights_.schedule();
    });
}

void BlockTableView::setShowVideoColumns(bool show)
{
    setColumnHidden(Column::videoRussianColumn, !show);
    setColumnHidden(Column::videoEnglishColumn, !show);
    columns_.fit();
    rowHeights_.updateAll();
}

void BlockTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    columns_.fit();
    rowHeights_.measureVisibleRows();
}

void BlockTableView::connectRowHeights()
{
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        rowHeights_.updateAll();
        showSelection();
        const int row = model_.rowOf(booth().selectedBlockID());
        if (row >= 0) {
            scrollTo(model_.index(row, 0));
        }
    });
    // The markup problems' texts are in the interface language, and so are the recording strip's buttons, which
    // the audio column's width makes room for.
    connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged, this, [this] {
        nameForAssistiveTechnology();
        keptAudioCell_.reset();
        followContent();
        rowHeights_.forgetTexts();
        columns_.fit();
        rowHeights_.updateAll();
    });
}

void BlockTableView::connectEditorClosing()
{
    const auto close = [this] { editor_.close(); };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, close);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, close);
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, close);
    connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged, this, close);
}

void BlockTableView::connectViewUpdates()
{
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { rowHeights_.measureVisibleRows(); });
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keys_.buttonFocus().clear(); });
    connect(&model_, &BlockTableModel::changeFollowed, this, &BlockTableView::followChange);
    connect(&model_.lineLimit(), &ScriptTextLineLimit::changed, this, [this] {
        followContent();
        viewport()->update();
    });
    // Only the strip moves while recording: its time when the shown text changes, once a second, and its waveform in
    // the frames that move each bar to the meter tick's level; the recorded line may belong to another block than the
    // selected one.
    waveform_.setTarget(booth().audio().levelHistory());
    connect(&booth().audio(), &AudioController::levelHistoryChanged, this, [this](const std::vector<float>& levels) {
        // The new target repaints the waveform (its first frame); the time joins it when its text changed.
        waveform_.setTarget(levels);
        QString elapsed = meters::formatElapsed(booth().audio().recordingDuration());
        if (elapsed != elapsedShown_) {
            elapsedShown_ = std::move(elapsed);
            updateRecordingStrip(true);
        }
    });
    connect(&waveform_, &MeterTween::updated, this, [this] { updateRecordingStrip(false); });
}

void BlockTableView::followChange()
{
    keptAudioCell_.reset();
    const bool recording = booth().recording();
    if (recording && !recordingFollowed_) {
        showRecordingStrip();
    }
    recordingFollowed_ = recording;
    followContent();
}

void BlockTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid()) {
        return;
    }
    const int first = topLeft.row();
    const int last = bottomRight.row();
    // The recording's time alone changed for a screen reader: the strip draws its own time.
    if (roles != QList<int> {Qt::AccessibleTextRole}) {
        keptAudioCell_.reset();
        if (roles.isEmpty() || roles.contains(Qt::SizeHintRole)) {
            std::vector<int> rows;
            for (int row = first; row <= last; ++row) {
                rows.push_back(row);
            }
            rowHeights_.invalidate(rows);
            // The rows may move or look otherwise under the text editor; the keys go back to the table.
            editor_.close();
        }
        // The whole width of the row, beyond its last column too; a range of rows draws all of them.
        if (first == last) {
            viewport()->update(rowRect(first));
        } else {
            viewport()->update();
        }
    }
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(first);
        event.setLastRow(last);
        event.setFirstColumn(topLeft.column());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
}

void BlockTableView::followContent()
{
    showSelection();
    keys_.buttonFocus().follow();
}

Booth& BlockTableView::booth() const
{
    return model_.booth();
}

AudioCellState BlockTableView::audioState(int row) const
{
    return audioCellState(booth(), model_.position(row));
}

AudioCellGeometry BlockTableView::audioGeometry(const AudioCellState& state, const QRectF& rect) const
{
    return layoutAudioCell(state, rect, InterfaceLanguage::shared().s(), audioMetrics_);
}

const BlockTableView::AudioCell& BlockTableView::audioCell(int row, const QRectF& rect) const
{
    const std::size_t position = model_.position(row);
    const auto fresh = [&] {
        AudioCell cell {audioState(row), {}};
        cell.geometry = audioGeometry(cell.state, rect);
        return cell;
    };
    if (keptAudioCell_ && keptAudioCell_->position == position && keptAudioCell_->rect == rect) {
        QB_CHECK_CACHE("kept audio cell", keptAudioCell_->cell, fresh());
    } else {
        keptAudioCell_ = KeptAudioCell {position, rect, fresh()};
    }
    return keptAudioCell_->cell;
}

StripValues BlockTableView::stripValues() const
{
    return {booth().audio().recordingDuration(), waveform_.current()};
}

std::pair<int, AudioHit> BlockTableView::audioHitAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.column() != Column::audioColumn) {
        return {-1, {}};
    }
    const AudioCell& cell = audioCell(index.row(), visualRect(index));
    return {index.row(), hitTest(cell.geometry, cell.state, point)};
}

void BlockTableView::updateRecordingStrip(bool withTime)
{
    const int row = model_.recordingRow();
    if (row < 0) {
        return;
    }
    const QRect cell = visualRect(model_.index(row, Column::audioColumn));
    if (!cell.intersects(viewport()->rect())) {
        return;
    }
    // The time and the waveform change, the strip's frame and buttons stay.
    for (const SegmentGeometry& segment : audioCell(row, cell).geometry.segments) {
        if (!segment.strip.isEmpty()) {
            const QRectF changed = withTime ? segment.elapsed.united(segment.waveform) : segment.waveform;
            viewport()->update(changed.toAlignedRect().adjusted(-1, -1, 1, 1));
        }
    }
}

void BlockTableView::updateAudioCell(int row)
{
    if (row >= 0 && row < model_.rowCount()) {
        viewport()->update(visualRect(model_.index(row, Column::audioColumn)));
    }
}

void BlockTableView::mousePressEvent(QMouseEvent* event)
{
    // A right click opens a menu and leaves the selection alone: selecting would stop playback.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    keys_.mousePressed();
    if (event->button() == Qt::LeftButton) {
        const auto [row, hit] = audioHitAt(event->position().toPoint());
        if (hit.part != AudioPart::none) {
            pointer_.pressed = hit;
            pointer_.pressedRow = row;
            pointer_.pressedAt = recordClicks::timeOf(*event);
            updateAudioCell(row);
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void BlockTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton) {
        editor_.follow(event->position().toPoint());
    }
    const auto [row, hit] = audioHitAt(event->position().toPoint());
    if (hit != pointer_.hovered || row != pointer_.hoveredRow) {
        updateAudioCell(pointer_.hoveredRow);
        pointer_.hovered = hit;
        pointer_.hoveredRow = row;
        updateAudioCell(row);
    }
    if (pointer_.pressed.part != AudioPart::none) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void BlockTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (pointer_.pressed.part != AudioPart::none) {
        const AudioHit pressed = std::exchange(pointer_.pressed, AudioHit {});
        const int pressedRow = std::exchange(pointer_.pressedRow, -1);
        const recordClicks::ClickTime pressedAt = std::exchange(pointer_.pressedAt, std::nullopt);
        updateAudioCell(pressedRow);
        const auto [row, hit] = audioHitAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && row == pressedRow && hit == pressed) {
            activate(row, hit, pressedAt);
        }
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void BlockTableView::leaveEvent(QEvent* event)
{
    updateAudioCell(pointer_.hoveredRow);
    pointer_.hovered = {};
    pointer_.hoveredRow = -1;
    QTableView::leaveEvent(event);
}

void BlockTableView::activate(int row, AudioHit hit, recordClicks::ClickTime click)
{
    const AudioCellState state = audioState(row);
    if (hit.segment < 0 || hit.segment >= static_cast<int>(state.segments.size())) {
        return;
    }
    const SegmentState& line = state.segments[static_cast<std::size_t>(hit.segment)];
    Booth& b = booth();
    switch (hit.part) {
    case AudioPart::segment:
        b.selectSegment(state.blockID, line.segment.id);
        break;
    case AudioPart::takeButton:
        if (!state.locked && line.shown) {
            b.togglePlayback(line.shown->take.id);
        }
        break;
    case AudioPart::takesMenu: {
        const AudioCellGeometry geometry = audioGeometry(state, visualRect(model_.index(row, Column::audioColumn)));
        showTakesMenu(*this, row, hit.segment,
            geometry.segments[static_cast<std::size_t>(hit.segment)].takesMenu.toAlignedRect());
        break;
    }
    case AudioPart::newTake:
    case AudioPart::recordLine:
        if (!state.locked) {
            recordClicks::started(click);
            b.record(state.blockID, line.segment.id);
        }
        break;
    case AudioPart::stripCancel:
        if (!recordClicks::heldBack(click)) {
            b.cancelRecording();
        }
        break;
    case AudioPart::stripSave:
        if (!recordClicks::heldBack(click)) {
            b.stopRecording();
        }
        break;
    case AudioPart::none:
        break;
    }
}

void BlockTableView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The platform's event for a key asks for the focused place's menu, wherever it aims.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        keys_.menuEvent();
    } else {
        showCellMenu(*this, event->pos(), event->globalPos());
    }
}

bool BlockTableView::viewportEvent(QEvent* event)
{
    // The vertical scroll bar came or went: the columns fit the new width.
    if (event->type() == QEvent::Resize) {
        const bool handled = QTableView::viewportEvent(event);
        columns_.fit();
        return handled;
    }
    return QTableView::viewportEvent(event);
}

void BlockTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (applyingSelection_) {
        return;
    }
    const QModelIndexList rows = selectionModel()->selectedRows();
    const std::string id = rows.size() == 1 ? model_.block(rows.front().row()).id : std::string();
    booth().selectBlock(id);
    // A refused or cleared selection shows the controller's again, so what is shown is what actions use.
    showSelection();
}

void BlockTableView::showSelection()
{
    const int row = model_.rowOf(booth().selectedBlockID());
    const QModelIndexList current = selectionModel()->selectedRows();
    if ((row < 0 && current.isEmpty()) || (current.size() == 1 && current.front().row() == row)) {
        return;
    }
    applyingSelection_ = true;
    if (row < 0) {
        selectionModel()->clearSelection();
    } else {
        const QModelIndex index = model_.index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    applyingSelection_ = false;
}

bool BlockTableView::focusNextPrevChild(bool next)
{
    if (hasFocus() && keys_.buttonFocus().step(next)) {
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void BlockTableView::keyPressEvent(QKeyEvent* event)
{
    keys_.keyPress(*event, [this, event] { QTableView::keyPressEvent(event); });
}

void BlockTableView::focusInEvent(QFocusEvent* event)
{
    // Coming in without a current row, the table makes the first one current, unless a click brought the focus.
    QTableView::focusInEvent(event);
    keys_.focusIn(event->reason());
}

void BlockTableView::focusOutEvent(QFocusEvent* event)
{
    keys_.focusOut(event->reason());
    QTableView::focusOutEvent(event);
}

void BlockTableView::paintEvent(QPaintEvent* event)
{
    // The cells leave out what lies outside it: a meter tick shows the strip's waveform and time, not the buttons.
    exposed_ = event->rect();
    if (!paintOneCell(event->rect())) {
        QTableView::paintEvent(event);
    }
    exposed_ = QRect();
    keys_.paintOutline(event->rect());
    if (rowHeights_.painted()) {
        // The open has freed its reading buffers and the steps of its derived state by now; the heap would keep their
        // pages resident beside what the idle work adds.
        platform::releaseFreeHeap();
        model_.resumeIdleWork();
    }
}

bool BlockTableView::paintOneCell(const QRect& area)
{
    // A meter frame repaints part of the recording line's cell, many times a second: that cell is drawn as the table
    // draws it, without the table's walk over its rows and columns. The delegate fills the whole cell opaquely, so the
    // row's panel the style would draw under it cannot show.
    const QModelIndex index = indexAt(area.topLeft());
    if (!index.isValid() || !delegate_.coversCells(index.row())) {
        return false;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    if (!option.rect.contains(area)) {
        return false;
    }
    if (selectionModel()->isSelected(index)) {
        option.state |= QStyle::State_Selected;
    }
    QPainter painter(viewport());
    delegate_.paint(&painter, option, index);
    return true;
}

QRect BlockTableView::rowRect(int row) const
{
    return row < 0 ? QRect() : QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}

void BlockTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // QTableView tells assistive technology that the new current cell has the focus, wherever the keys are: a search
    // that filters the rows took a screen reader from the search field to a block's number. Only the table's own keys
    // move it there, not while one of its painted buttons has them.
    if (hasFocus() && !keys_.buttonFocus().onButton()) {
        QTableView::currentChanged(current, previous);
    } else {
        QAbstractItemView::currentChanged(current, previous);
    }
    viewport()->update(rowRect(previous.row()));
    viewport()->update(rowRect(current.row()));
}

void BlockTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The rows that may share the view with the target are measured before it is placed.
    if (index.isValid()) {
        rowHeights_.measureAround(index.row());
    }
    QTableView::scrollTo(index, hint);
}

void BlockTableView::reveal(const QRect& area)
{
    const QRect shown = viewport()->rect();
    const auto along = [](QScrollBar* bar, int start, int end, int shownStart, int shownEnd) {
        int delta = 0;
        if (start < shownStart || end - start > shownEnd - shownStart) {
            delta = start - shownStart;
        } else if (end > shownEnd) {
            delta = end - shownEnd;
        }
        if (delta != 0) {
            bar->setValue(bar->value() + delta);
        }
    };
    along(verticalScrollBar(), area.top(), area.bottom(), shown.top(), shown.bottom());
    along(horizontalScrollBar(), area.left(), area.right(), shown.left(), shown.right());
}

void BlockTableView::showRecordingStrip()
{
    const int row = model_.recordingRow();
    if (row < 0) {
        return;
    }
    rowHeights_.measureAround(row);
    // Scrolling measures the rows it brings into view, which may move the strip once more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QRect cell = visualRect(model_.index(row, Column::audioColumn));
        const std::vector<SegmentGeometry> segments = audioCell(row, cell).geometry.segments;
        const auto strip = std::find_if(
            segments.begin(), segments.end(), [](const SegmentGeometry& g) { return !g.strip.isEmpty(); });
        if (strip == segments.end() || viewport()->rect().contains(strip->strip.toAlignedRect())) {
            return;
        }
        reveal(strip->strip.toAlignedRect());
    }
}

} // namespace qb::ui
