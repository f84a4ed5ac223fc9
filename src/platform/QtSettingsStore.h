#pragma once

#include <QSettings>

#include <mutex>

#include "platform/SettingsStore.h"

namespace qb::platform {

// The settings kept by QSettings in the user's configuration folder. Keys are stored flat: "/" and "\"
// would otherwise make QSettings groups, and keys such as "projectPath:/home/…" hold both. Bytes of a key that
// are not UTF-8 are kept too (escaped), so every key has an entry of its own.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    // A store kept in the given INI file (tests).
    explicit QtSettingsStore(const QString& path);

    std::optional<SettingValue> value(std::string_view key) const override;
    void setValue(std::string_view key, const SettingValue& value) override;
    void remove(std::string_view key) override;

    static QString encodeKey(std::string_view key);

private:
    mutable std::mutex mutex_;
    mutable QSettings settings_;
};

} // namespace qb::platform
