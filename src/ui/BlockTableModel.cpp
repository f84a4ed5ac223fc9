/*
 * Presents the controller's script blocks as table rows through `rows_`, an ascending list of
 * block positions that the search narrows. A change from the controller enters at `follow`, which
 * filters again and either resets the model, when the visible rows differ, or signals just the
 * cells concerned. Cell values are read through `rows_` from the controller at each request.
 * Beside this, a zero-interval timer prepares the search keys in short slices and can be held back
 * until `resumeIdleWork`.
 */
#include "ui/BlockTableModel.h"

#include <QThread>

#include <algorithm>
#include <utility>

#include "audio/AudioController.h"
#include "controller/Booth.h"
#include "localization/InterfaceLanguage.h"
#include "platform/Text.h"
#include "ui/AudioCellParts.h"
#include "ui/LineLimit.h"
#include "ui/Meters.h"
#include "ui/QtText.h"
#include "ui/StatusText.h"
#include "ui/TextCells.h"

namespace qb::ui {

BlockTableModel::BlockTableModel(Booth& booth, ScriptTextLineLimit& lineLimit, QObject* parent)
    : QAbstractTableModel(parent)
    , booth_(booth)
    , lineLimit_(lineLimit)
{
    connect(&booth_, &Booth::changed, this, &BlockTableModel::follow);
    // The status titles and what a screen reader reads of the audio cells are in the interface language.
    connect(&InterfaceLanguage::shared(), &InterfaceLanguage::languageChanged, this, [this] {
        // Only these two titles come from the interface language; the others are fixed strings.
        emit headerDataChanged(Qt::Horizontal, statusColumn, audioColumn);
        // With no rows there is no last row to build an index from.
        if (rowCount() > 0) {
            emit dataChanged(index(0, statusColumn), index(rowCount() - 1, audioColumn),
                {Qt::DisplayRole, Qt::AccessibleTextRole, looksRole});
        }
    });
    connect(&booth_.audio(), &AudioController::recordingDurationChanged, this, &BlockTableModel::followElapsed);
    // A few milliseconds' worth of blocks per idle turn, so neither the first paint nor a click waits for them.
    folding_.setInterval(0);
    connect(&folding_, &QTimer::timeout, this, [this] {
        if (idleHeld_ && idleHeld_()) {
            folding_.stop();
            // Remembers that the hold stopped unfinished work, so that `resumeIdleWork` knows to
            // start the timer again and `searchReady` keeps answering false meanwhile.
            foldAfterHold_ = true;
            return;
        }
        // Each slice goes on at the position the last one returned, so a long script is worked
        // through over many turns of the event loop.
        nextFold_ = searchKeys_.make(booth_, nextFold_, std::chrono::milliseconds(4));
        if (nextFold_ >= booth_.blocks().size()) {
            folding_.stop();
        }
    });
    // No view can be attached during construction, so the rows are set without a model reset.
    rows_ = filter();
    folding_.start();
}

void BlockTableModel::resumeIdleWork()
{
    // Starts the timer only if a hold had stopped it; the flag is cleared in the same step, so a
    // second call does nothing.
    if (std::exchange(foldAfterHold_, false)) {
        folding_.start();
    }
}

void BlockTableModel::setSearch(const QString& search)
{
    // Must be stored before `filter` runs, which reads the search from the member.
    search_ = search;
    const std::vector<int> rows = filter();
    // A longer search that still matches the same blocks leaves the model alone, which spares the
    // views a reset and the loss of their current index.
    if (rows != rows_) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
}

void BlockTableModel::follow(const BoothChange& change)
{
    // The change must be delivered on the thread the model lives in, since it alters rows and
    // emits model signals directly.
    Q_ASSERT(QThread::currentThread() == thread());
    if (change.has(BoothChange::blocks)) {
        // The pass over the search keys starts again at the first block, wherever it had got to.
        nextFold_ = 0;
        folding_.start();
        // Another script is shown afresh; a changed block may now match the search or no longer.
        std::vector<int> rows = filter();
        // Comparing rows alone would miss a new script of the same length: two unfiltered scripts
        // of three blocks both give 0, 1, 2. After a reset the views read everything again, so the
        // single row signals are skipped.
        if (change.newScript || rows != rows_) {
            beginResetModel();
            rows_ = std::move(rows);
            endResetModel();
            emit changeFollowed();
            return;
        }
    }
    // Reached only when `rows_` is unchanged, so the row numbers the views hold still fit the
    // signals sent now.
    signalRows(change);
    emit changeFollowed();
}

void BlockTableModel::signalRows(const BoothChange& change)
{
    const int last = rowCount() - 1;
    if (last < 0) {
        return;
    }
    const QList<int> texts {Qt::DisplayRole, Qt::AccessibleTextRole, looksRole};
    // A row that shows something else may take another height: all of it, in every role.
    const std::vector<int> remeasured = rowsOf(change.remeasured);
    for (const int row : remeasured) {
        emit dataChanged(index(row, 0), index(row, columnTotal - 1));
    }
    if (change.everyRow) {
        // Every audio cell's buttons follow the lock and the recorder; every status may follow another take list, and
        // the script texts' tint with it.
        if (change.has(BoothChange::takes)) {
            // The number column and the video columns are left out, as takes do not alter them.
            emit dataChanged(index(0, englishColumn), index(last, audioColumn), texts);
        } else {
            emit dataChanged(index(0, audioColumn), index(last, audioColumn), {looksRole});
        }
    }
    // The rows a line being recorded, selected or played left or came to: their status, its tint and the audio cell.
    for (const int row : rowsOf(change.restyled)) {
        // A remeasured row has already been signalled in every column and role.
        if (std::find(remeasured.begin(), remeasured.end(), row) == remeasured.end()) {
            emit dataChanged(index(row, englishColumn), index(row, audioColumn), texts);
        }
    }
}

// The duration may change more often than its formatted text does. Comparing with the text last
// signalled keeps the audio cell from being announced again while it would read the same.
void BlockTableModel::followElapsed()
{
    if (!booth_.recording()) {
        return;
    }
    QString elapsed = meters::formatElapsed(booth_.audio().recordingDuration());
    if (elapsed == elapsed_) {
        return;
    }
    elapsed_ = std::move(elapsed);
    // The line may be shown by blocks the search hides; `rowsOf` drops those.
    for (const int row : rowsOf(booth_.blocksShowingLine(booth_.selectedRecordingID()))) {
        emit dataChanged(index(row, audioColumn), index(row, audioColumn), {Qt::AccessibleTextRole});
    }
}

int BlockTableModel::recordingRow() const
{
    if (!booth_.recording()) {
        return -1;
    }
    const std::optional<std::size_t> line = booth_.lineBlockPosition(booth_.selectedRecordingID());
    return line ? rowOfPosition(*line) : -1;
}

// Hidden blocks are dropped and repeated ones kept once, in the order given. With `rows_` holding
// 2, 5, 9, the blocks 9, 4, 2, 9 give the rows 2, 0.
std::vector<int> BlockTableModel::rowsOf(std::span<const std::uint32_t> blocks) const
{
    std::vector<int> rows;
    for (const std::uint32_t position : blocks) {
        if (const int row = rowOfPosition(position);
            row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end()) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Collects the positions in ascending order, which the binary search in `rowOfPosition` depends
// on. It only returns the list: the caller compares it with `rows_` and wraps the replacement in a
// model reset.
std::vector<int> BlockTableModel::filter()
{
    std::vector<int> rows;
    const int count = static_cast<int>(booth_.blocks().size());
    rows.reserve(static_cast<std::size_t>(count));
    // Without a search every block is a row, and the search keys are not needed at all.
    if (search_.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            rows.push_back(i);
        }
        return rows;
    }
    // A search typed before the idle turns are through folds the blocks they have not reached, and keeps nothing
    // of them: the idle turns go on where they were.
    const std::string needle = text::caseFoldKey(search_.toStdString());
    for (int i = 0; i < count; ++i) {
        if (searchKeys_.matches(booth_, static_cast<std::size_t>(i), needle)) {
            rows.push_back(i);
        }
    }
    return rows;
}

int BlockTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BlockTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

// `row` must be below `rowCount`; it is not checked. The reference leads into the controller's own
// blocks, so it should not be kept across a change of the script.
const ScriptBlock& BlockTableModel::block(int row) const
{
    return booth_.blocks()[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)])];
}

BlockStatus BlockTableModel::status(int row) const
{
    return booth_.status(position(row));
}

std::uint64_t BlockTableModel::blockRevision(int row) const
{
    return booth_.blockRevision(position(row));
}

bool BlockTableModel::needsRecording(int row) const
{
    return booth_.needsRecording(position(row));
}

std::optional<int> BlockTableModel::visibleLines() const
{
    return ScriptTextLineLimit::visibleLines(lineLimit_.value());
}

bool BlockTableModel::splitDisabled() const
{
    return booth_.locked();
}

// Only the two script columns get lines, the primary mark and the tint for recording. `lines`
// points at the controller's data rather than a copy, so the cell is for immediate use. A missing
// video text becomes an empty string, and any other column returns a cell with nothing but the
// line limit set.
TextCell BlockTableModel::textCell(int row, int column) const
{
    const ScriptBlock& shown = block(row);
    TextCell cell;
    cell.visibleLines = visibleLines();
    switch (column) {
    case englishColumn:
    case russianColumn:
        cell.value = QString::fromStdString(column == englishColumn ? shown.english : shown.russian);
        cell.lines = &booth_.blockLines(position(row));
        cell.primary = column == englishColumn;
        cell.needsRecording = needsRecording(row);
        break;
    case videoRussianColumn:
        cell.value = QString::fromStdString(shown.videoRussian.value_or(std::string()));
        break;
    case videoEnglishColumn:
        cell.value = QString::fromStdString(shown.videoEnglish.value_or(std::string()));
        break;
    default:
        break;
    }
    return cell;
}

int BlockTableModel::rowOf(std::string_view blockID) const
{
    if (blockID.empty()) {
        return -1;
    }
    const std::optional<std::size_t> position = booth_.blockPosition(blockID);
    return position ? rowOfPosition(*position) : -1;
}

// Finds the first row whose position is not below the one sought, then checks that it is the same.
// With `rows_` holding 2, 5, 9, position 5 gives row 1, while 6 lands on 9 and gives -1, as does
// 10, which runs off the end.
int BlockTableModel::rowOfPosition(std::size_t position) const
{
    const auto at = static_cast<int>(position);
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), at);
    return found != rows_.end() && *found == at ? static_cast<int>(found - rows_.begin()) : -1;
}

QVariant BlockTableModel::data(const QModelIndex& index, int role) const
{
    // `looksRole` gets an empty answer here too: it only travels in `dataChanged`.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    const ScriptBlock& b = block(index.row());
    switch (index.column()) {
    case numberColumn:
        return QString::fromStdString(b.number);
    case englishColumn:
        return QString::fromStdString(b.english);
    case russianColumn:
        return QString::fromStdString(b.russian);
    case statusColumn:
        return statusTitle(status(index.row()), InterfaceLanguage::shared().s());
    case audioColumn:
        // The display text is one general title for every row; only the accessible text describes
        // the row's own lines.
        return role == Qt::AccessibleTextRole ? audioDescription(index.row())
                                              : qs(InterfaceLanguage::shared().s().audioFilesA11y.view());
    case videoRussianColumn:
        return QString::fromStdString(b.videoRussian.value_or(std::string()));
    case videoEnglishColumn:
        return QString::fromStdString(b.videoEnglish.value_or(std::string()));
    default:
        return {};
    }
}

QString BlockTableModel::audioDescription(int row) const
{
    // What a screen reader says for the painted line cells: each line's label and text (or "Audio files" for a
    // block without markers), and the running recording.
    const Strings& s = InterfaceLanguage::shared().s();
    const BlockLines& lines = booth_.blockLines(position(row));
    // An issue with the block's lines is read out in place of them.
    if (const std::optional<std::string> issue = lines.issue()) {
        return QString::fromStdString(*issue);
    }
    QStringList parts;
    for (const VoiceSegment& segment : lines.lines) {
        parts.append(lineLabel(segment, lines.marked, s));
        // The time follows directly after the label of the line it belongs to. `followElapsed`
        // signals this cell as the time advances.
        if (booth_.isRecording(segment.id)) {
            parts.append(QString::fromStdString(
                s.recordingA11y(meters::formatElapsed(booth_.audio().recordingDuration()).toStdString())));
        }
    }
    return parts.join(QLatin1Char('\n'));
}

QVariant BlockTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and the other roles get an empty answer.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    const Strings& s = InterfaceLanguage::shared().s();
    switch (section) {
    case numberColumn:
        return QStringLiteral("#");
    case englishColumn:
        return QStringLiteral("AUDIO / ENGLISH");
    case russianColumn:
        return QStringLiteral("АУДИО / РУССКИЙ");
    case statusColumn:
        return qs(s.colStatus.view());
    case audioColumn:
        return qs(s.colAudioFiles.view());
    case videoRussianColumn:
        return QStringLiteral("ВИДЕО / МОНТАЖ");
    case videoEnglishColumn:
        return QStringLiteral("VIDEO / EDIT");
    default:
        return {};
    }
}

} // namespace qb::ui
