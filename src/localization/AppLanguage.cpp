/*
 * Ties each interface language to its code and text table, and decides which one is in force. A
 * stored code wins, then the system's preferred languages, then English. Nothing is cached here,
 * so each call asks the settings again.
 */
#include "localization/AppLanguage.h"

#include "platform/Services.h"

namespace qb {

std::optional<AppLanguage> AppLanguage::fromRawValue(std::string_view raw)
{
    // Comparing with rawValue keeps the spelling of the codes in one place for both directions.
    for (Value value : allCases) {
        if (AppLanguage(value).rawValue() == raw) {
            return AppLanguage(value);
        }
    }
    return std::nullopt;
}

std::string_view AppLanguage::rawValue() const
{
    switch (value_) {
    case en:
        return "en";
    case es:
        return "es";
    case fr:
        return "fr";
    case ru:
        return "ru";
    }
    return "en";
}

const Strings& AppLanguage::strings() const
{
    switch (value_) {
    case en:
        return Strings::en;
    case es:
        return Strings::es;
    case fr:
        return Strings::fr;
    case ru:
        return Strings::ru;
    }
    return Strings::en;
}

AppLanguage AppLanguage::systemDefault()
{
    // Order of the tests within one entry matters only in principle: no tag begins with two of them.
    static constexpr std::array<Value, 4> testOrder {ru, es, fr, en};
    // Tags form the outer loop so the user's order decides, not testOrder: "de-DE", "fr-CA",
    // "en-US" gives fr.
    for (const std::string& tag : platform::preferredLanguages().languages()) {
        for (Value value : testOrder) {
            if (std::string_view(tag).starts_with(AppLanguage(value).rawValue())) {
                return value;
            }
        }
    }
    return en;
}

AppLanguage AppLanguage::current()
{
    if (auto stored = platform::settings().string(settingsKey)) {
        // An unrecognised stored text falls through to the system default, as a missing one does.
        if (auto language = fromRawValue(*stored)) {
            return *language;
        }
    }
    return systemDefault();
}

void AppLanguage::setCurrent(AppLanguage language)
{
    platform::settings().setValue(settingsKey, std::string(language.rawValue()));
}

} // namespace qb
