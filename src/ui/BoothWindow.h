#pragma once

#include <QMainWindow>
#include <QPointer>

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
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
