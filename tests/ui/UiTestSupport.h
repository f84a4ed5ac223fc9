#pragma once

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtGui/qpa/qwindowsysteminterface.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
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

// Whether the window is active once what the window system sent has been handled. The offscreen platform activates a
// menu's window as it shows; handled once the menu has closed, that leaves no window active, where a desktop keeps the
// window the menu came from: the window is then activated again.
inline bool activeAfterMenus(QWidget& window)
{
    QWindowSystemInterface::flushWindowSystemEvents();
    if (!window.isActiveWindow()) {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    return true;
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

// A screen reader as the desktop's accessibility clients are, listening while it lives: it keeps the name and the
// description it read of an object (a menu's entry is an object of its own) until it is told of a change, and speaks
// the focused object's role, name and description ("button Save (a. Line a.)") from what it keeps.
class ScreenReader final {
public:
    ScreenReader()
    {
        // Qt hands events on only while a reader is listening, which a desktop's accessibility bus tells it; the
        // offscreen platform has no bus, so the test says so itself, as Qt's own tests do.
        platform_ = QGuiApplicationPrivate::platformIntegration()->accessibility();
        wasActive_ = platform_ != nullptr && platform_->isActive();
        if (platform_ != nullptr) {
            platform_->setActive(true);
        }
        current() = this;
        before_ = QAccessible::installUpdateHandler(&ScreenReader::update);
    }
    ~ScreenReader()
    {
        QAccessible::installUpdateHandler(before_);
        current() = nullptr;
        if (platform_ != nullptr) {
            platform_->setActive(wasActive_);
        }
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Objects made afresh may reuse the addresses of gone ones.
    void forget()
    {
        kept_.clear();
        spoken.clear();
        heard.clear();
    }

    std::vector<std::string> spoken;
    // The same focus events, with the object each was of.
    struct Heard {
        QObject* object = nullptr;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QString description;
    };
    std::vector<Heard> heard;

private:
    struct Kept {
        QString name;
        QString description;
    };
    using Key = std::pair<QObject*, int>; // the object, and its child the event is of (-1: itself)

    static ScreenReader*& current()
    {
        static ScreenReader* reader = nullptr;
        return reader;
    }
    static void update(QAccessibleEvent* event)
    {
        ScreenReader& reader = *current();
        QAccessibleInterface* object = event->accessibleInterface();
        if (object == nullptr || event->object() == nullptr) {
            return;
        }
        const auto read = [&] {
            return Kept {object->text(QAccessible::Name), object->text(QAccessible::Description)};
        };
        const Key key {event->object(), event->child()};
        if (event->type() == QAccessible::NameChanged) {
            reader.kept_[key].name = object->text(QAccessible::Name);
        } else if (event->type() == QAccessible::DescriptionChanged) {
            reader.kept_[key].description = object->text(QAccessible::Description);
        } else if (event->type() == QAccessible::ObjectDestroyed) {
            std::erase_if(reader.kept_, [&](const auto& kept) { return kept.first.first == event->object(); });
        } else if (event->type() == QAccessible::Focus) {
            const Kept& kept = reader.kept_.try_emplace(key, read()).first->second;
            const QAccessible::Role role = object->role();
            std::string said = role == QAccessible::Button ? "button "
                : role == QAccessible::Table               ? "table "
                                                           : "other ";
            said += kept.name.toStdString();
            if (!kept.description.isEmpty()) {
                said += " (" + kept.description.toStdString() + ")";
            }
            reader.spoken.push_back(std::move(said));
            reader.heard.push_back({event->object(), role, kept.name, kept.description});
        }
    }

    QPlatformAccessibility* platform_ = nullptr;
    bool wasActive_ = false;
    QAccessible::UpdateHandler before_ = nullptr;
    std::map<Key, Kept> kept_;
};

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
