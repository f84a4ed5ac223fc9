#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>

class QAction;
class QMenu;

namespace qb {
class Booth;
}

namespace qb::ui {

class BoothSettingsView;
class BoothView;
class ScriptTextLineLimit;

// The one main window. Closing it is the request to quit: the controller answers it, and a refusal keeps the
// window open, since a process without a window could not be reached again and would keep the project locked.
class BoothWindow final : public QMainWindow {
    Q_OBJECT

public:
    BoothWindow(Booth& booth, ScriptTextLineLimit& scriptTextLineLimit, QWidget* parent = nullptr);
    ~BoothWindow() override;

    BoothView& view() const { return *view_; }
    void showSettings();

    static constexpr QSize defaultSize {1320, 760};
    // The first size on a screen whose free area (without panels and docks) is `available`: the default where it
    // fits with room for the window's frame, else as much as the area leaves.
    static QSize firstSize(const QRect& available);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void showFocusFromTheStart(QWidget& window);
    void retranslate();

    Booth& booth_;
    ScriptTextLineLimit& scriptTextLineLimit_;
    BoothView* view_;
    QMenu* appMenu_;
    QAction* settingsAction_;
    QAction* quitAction_;
    QPointer<BoothSettingsView> settings_;
    bool quitting_ = false;
};

} // namespace qb::ui
