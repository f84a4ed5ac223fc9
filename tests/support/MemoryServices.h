/*
 * Keeps settings and a preferred-language list in plain memory behind the platform's two
 * interfaces. Reads hand out copies and writes replace what is held, so a caller never shares
 * storage with the object. Each class guards its data with its own mutex, which lets a test change
 * a value while other threads read it.
 */
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PreferredLanguages.h"
#include "platform/SettingsStore.h"

namespace qb::test {

// Settings kept in memory for the life of the object, so no test reads or writes the user's own.
class MemorySettingsStore final : public platform::SettingsStore {
public:
    std::optional<platform::SettingValue> value(std::string_view key) const override
    {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        if (found == values_.end()) {
            return std::nullopt;
        }
        // The copy is made before the lock is released, so a later setValue or remove can't change
        // what the caller got.
        return found->second;
    }
    void setValue(std::string_view key, const platform::SettingValue& value) override
    {
        std::lock_guard lock(mutex_);
        values_.insert_or_assign(std::string(key), value);
    }
    void remove(std::string_view key) override
    {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        if (found != values_.end()) {
            values_.erase(found);
        }
    }

private:
    mutable std::mutex mutex_;
    // std::less<> lets find take the string_view key as it is; only storing builds a std::string.
    std::map<std::string, platform::SettingValue, std::less<>> values_;
};

// A preferred-language list the test sets, in place of the desktop's.
class FixedPreferredLanguages final : public platform::PreferredLanguages {
public:
    explicit FixedPreferredLanguages(std::vector<std::string> languages = {})
        : languages_(std::move(languages))
    {
    }

    std::vector<std::string> languages() const override
    {
        std::lock_guard lock(mutex_);
        return languages_;
    }
    void setLanguages(std::vector<std::string> languages)
    {
        std::lock_guard lock(mutex_);
        languages_ = std::move(languages);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> languages_;
};

} // namespace qb::test
