#pragma once

#include <QObject>

#include <array>

namespace qb::ui {

class BlockTableView;

// The block table's column widths: each within its own limits, a width the user dragged kept, and the other columns
// sharing what is left of the viewport's width as it changes.
class BlockTableColumns final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlockTableColumns)

public:
    explicit BlockTableColumns(BlockTableView& table);

    // Gives each column its ideal width and watches the header for the user's drags.
    void setUp();
    // Shares the viewport's width among the columns within their limits; a column the user sized keeps its width.
    void fit();
    // A section of the header was resized, by the user, by a fit or by the header itself.
    void sectionResized(int column, int size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clamp(int column, int size);

    BlockTableView& table_;
    bool fitting_ = false;
    // A press on the header is under way: a section resized now is sized by the user.
    bool headerPressed_ = false;
    // The widths the user gave columns by dragging; 0 for a column that fits itself.
    std::array<int, 7> userWidths_ {};
};

} // namespace qb::ui
