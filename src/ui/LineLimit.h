#pragma once

#include <QObject>

#include <optional>
#include <string_view>

namespace qb::ui {

// The stored number of script-text lines a table cell shows (0: all of them). Both windows hold the same
// instance, so a choice in the settings reaches the table at once; the settings store itself announces nothing.
class ScriptTextLineLimit final : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view settingsKey = "scriptTextLineLimit";

    explicit ScriptTextLineLimit(QObject* parent = nullptr);

    // The stored value, 0 when nothing (or something that is not a whole number) is stored.
    int value() const;
    void setValue(int lines);

    // The lines a cell shows: nothing for "all", which a zero or negative value also means.
    static std::optional<int> visibleLines(int value);

signals:
    void changed(int value);
};

} // namespace qb::ui
