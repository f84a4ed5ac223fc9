#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controller/BlockStatus.h"
#include "controller/BoothChange.h"
#include "model/Models.h"
#include "ui/SearchKeys.h"

namespace qb {
class Booth;
}

namespace qb::ui {

class ScriptTextLineLimit;
struct TextCell;

// The visible blocks of the script as table rows, and the values each row's cells are drawn from. Holds no
// copy of the project: every value is read from the controller when asked, so only a change of the visible
// rows (another script, another search) changes the model's shape. It is the one translator of the controller's
// changes into row signals: every cell whose texts or looks may have changed is signalled, and its views follow the
// signals.
class BlockTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // Signalled, never answered: what the cell paints beside its texts changed (the audio cell's buttons, the
    // highlighted line, the playing take, the tint of a text to record).
    static constexpr int looksRole = Qt::UserRole + 1;

    enum Column {
        numberColumn,
        englishColumn,
        russianColumn,
        statusColumn,
        audioColumn,
        videoRussianColumn,
        videoEnglishColumn,
        columnTotal
    };

    BlockTableModel(Booth& booth, ScriptTextLineLimit& lineLimit, QObject* parent = nullptr);

    Booth& booth() const { return booth_; }
    ScriptTextLineLimit& lineLimit() const { return lineLimit_; }

    // Filters the rows: blocks whose number, Russian or English text holds the search, ignoring letter case
    // (with full case folding: "STRASSE" finds "Straße") but not accents.
    void setSearch(const QString& search);
    const QString& search() const { return search_; }
    // Whether every block's searched fields are ready for the next search: they are made while the program is
    // idle, and again for a block that changes, so that a key typed later filters at once.
    bool searchReady() const { return !folding_.isActive() && !foldAfterHold_; }
    // The idle work waits while `held` answers true, and goes on at `resumeIdleWork`: a table that is shown holds it
    // until its first paint, which nothing the paint does not need may delay.
    void holdIdleWork(std::function<bool()> held) { idleHeld_ = std::move(held); }
    void resumeIdleWork();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Per-row values of the cells.
    const ScriptBlock& block(int row) const;
    BlockStatus status(int row) const;
    bool needsRecording(int row) const;
    std::optional<int> visibleLines() const;
    bool splitDisabled() const;
    // A script or video text cell as the table draws it.
    TextCell textCell(int row, int column) const;

    // The position in the controller's script of the row's block.
    std::size_t position(int row) const { return static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)]); }
    // The row's block's revision; it differs once the block was replaced.
    std::uint64_t blockRevision(int row) const;

    // The row showing the block, -1 when it is filtered out or absent.
    int rowOf(std::string_view blockID) const;
    // The row showing the script's block at the position, -1 when it is filtered out.
    int rowOfPosition(std::size_t position) const;
    // The row of the line being recorded; -1 when none is, or its block is filtered out.
    int recordingRow() const;
    // The rows showing the blocks, each once, in the order the blocks come.
    std::vector<int> rowsOf(std::span<const std::uint32_t> blocks) const;

signals:
    // One change of the controller has been followed and its rows signalled: what a view keeps beside the rows (the
    // selection, the focus on a painted button) is to be held against the controller now.
    void changeFollowed();

private:
    // Follows one change of the controller: the rows' shape, and the cells of the blocks it names.
    void follow(const BoothChange& change);
    void signalRows(const BoothChange& change);
    // The recording's time is part of what a screen reader reads of its line's audio cell.
    void followElapsed();
    std::vector<int> filter();
    QString audioDescription(int row) const;

    Booth& booth_;
    ScriptTextLineLimit& lineLimit_;
    QString search_;
    // Positions in the controller's script of the rows, in script order.
    std::vector<int> rows_;
    // Made in idle turns once the blocks arrive, and again only for the blocks that change.
    SearchKeys searchKeys_;
    QTimer folding_;
    std::size_t nextFold_ = 0;
    std::function<bool()> idleHeld_;
    bool foldAfterHold_ = false;
    QString elapsed_; // the recording's time as last signalled
};

} // namespace qb::ui
