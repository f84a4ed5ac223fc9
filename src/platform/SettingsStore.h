#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qb::platform {

// A value kept in the settings: text or integer. Anything else a store may hold reads as absent.
using SettingValue = std::variant<std::string, long long>;

// The per-user key-value store of the program's settings. Implementations are safe to use from any
// thread: messages are made, and so the interface language is read, on audio and worker threads too.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::optional<SettingValue> value(std::string_view key) const = 0;
    virtual void setValue(std::string_view key, const SettingValue& value) = 0;
    virtual void remove(std::string_view key) = 0;

    // The stored value when it is text; nothing for an absent key or a value of another kind.
    std::optional<std::string> string(std::string_view key) const;
    // The stored value when it is an integer, or a text that is a whole decimal number (stores that keep
    // only text give numbers back that way); nothing otherwise.
    std::optional<long long> integer(std::string_view key) const;
};

} // namespace qb::platform
