#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoothTestSupport.h"
#include "controller/Booth.h"
#include "ui/LineLimit.h"

namespace qb::ui::test {

using namespace qb::test;

// A controller with a project of the given blocks open, over the controller tests' harness.
class OpenProject {
public:
    explicit OpenProject(const std::vector<ScriptBlock>& blocks, const std::vector<std::string>& takeLines = {})
    {
        store = harness.makeProject(blocks);
        std::vector<Take> takes;
        for (const std::string& line : takeLines) {
            takes.push_back(takeOf(*store, line, true));
        }
        if (!takes.empty()) {
            store->saveTakes(takes);
        }
        booth = harness.makeBooth();
        booth->open(*store);
    }

    BoothHarness harness;
    std::optional<ProjectStore> store;
    std::unique_ptr<Booth> booth;
    ScriptTextLineLimit lineLimit;
};

// Answers the widget `find` gives once there is one: a dialog or menu may take a few turns of the event loop to
// show. It looks every `interval` and gives up after ten seconds, so no lookout outlives the test.
template <typename Widget>
void answerWhenShown(
    std::function<Widget*()> find, std::function<void(Widget&)> answer, std::chrono::milliseconds interval)
{
    auto* poll = new QTimer;
    poll->setInterval(interval);
    const auto started = std::chrono::steady_clock::now();
    QObject::connect(poll, &QTimer::timeout, [poll, started, find = std::move(find), answer = std::move(answer)] {
        Widget* widget = find();
        if (widget == nullptr) {
            if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        answer(*widget);
    });
    poll->start();
}

// The settings window the main window opened; none before it is opened.
inline QWidget* settingsWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("settings")) {
            return widget;
        }
    }
    return nullptr;
}

inline ScriptBlock marked(std::string id, std::string number, std::vector<std::string> labels)
{
    std::string english;
    std::string russian;
    for (const std::string& label : labels) {
        english += "[voice:" + label + "]\nLine " + label + ".\n";
        russian += "[voice:" + label + "]\nСтрока " + label + ".\n";
    }
    return block(std::move(id), std::move(number), english, russian);
}

} // namespace qb::ui::test
