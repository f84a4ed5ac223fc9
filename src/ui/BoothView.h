#pragma once

#include <QWidget>

#include <optional>

#include "ui/RecordClicks.h"
#include "ui/StatusText.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qb {
class Booth;
}

namespace qb::ui {

class BlockTableModel;
class BlockTableView;
class ElidedLabel;
class LiveLevelBar;
class RecordingDot;
class ScriptTextLineLimit;

// The main window's content: the header bar (project, progress, search, project buttons), the block table and
// the bottom bar (recording state, status line, level, record and save controls). It keeps only the search
// text and the video-columns switch; everything else is read from the controller when it changes.
class BoothView final : public QWidget {
    Q_OBJECT

public:
    BoothView(Booth& booth, ScriptTextLineLimit& scriptTextLineLimit, QWidget* parent = nullptr);
    ~BoothView() override;

    BlockTableView& table() const { return *table_; }
    BlockTableModel& tableModel() const { return *model_; }
    // Puts the keys where a session starts: on "Record next line", else on the script at the selected row.
    void focusFirstStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* makeHeader();
    QWidget* makeBottomBar();
    // The bar's recording dot, status line, level and format, from the left.
    void addRecordingState(QHBoxLayout& row);
    void retranslate();
    void refresh();
    // Moves the keyboard focus off a bottom-bar button that the coming state hides or turns off.
    void keepFocusInPlace(bool pending, bool canRecord);
    // A recording started from the keys on "Record next line" takes the focus to the Save in its place once it runs.
    void followKeyboardStart(bool canRecord);
    // A recording started from the keys, on the bar or in the table, has not started yet.
    bool keyboardStartAwaited() const;
    // A Tab held while a recording started from the keys was starting goes on from where the start left the focus.
    void releaseHeldTab();
    void showProject();

    Booth& booth_;
    ScriptTextLineLimit& scriptTextLineLimit_;
    bool showVideoColumns_ = false;
    // When the mouse pressed the bar's button being clicked; none for a key.
    recordClicks::ClickTime click_;
    // "Record next line" was pressed from the keys, and its recording has not started yet.
    bool keyboardStart_ = false;
    // Tab (true) or Shift+Tab pressed while a recording started from the keys was starting.
    std::optional<bool> heldTab_;

    BlockTableModel* model_;
    BlockTableView* table_;
    ElidedLabel* projectName_;
    QLabel* progress_;
    QLineEdit* search_;
    QPushButton* showProject_;
    QPushButton* editing_;
    QPushButton* openProject_;
    QPushButton* importScript_;
    RecordingDot* dot_;
    ElidedLabel* message_;
    LiveLevelBar* level_;
    QLabel* format_;
    QPushButton* cancel_;
    QPushButton* save_;
    QPushButton* recordNext_;
};

} // namespace qb::ui
