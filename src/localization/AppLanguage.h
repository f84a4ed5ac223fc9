#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "localization/Strings.h"

namespace qb {

// The interface language. `current()` reads the stored choice afresh on every call and may be called
// on any thread; every message outside the views takes its texts from it at the moment it is made.
class AppLanguage final {
public:
    enum Value { en, es, fr, ru };

    constexpr AppLanguage(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 4> allCases {en, es, fr, ru};

    // "en", "es", "fr" or "ru" exactly; any other text (case, region, spaces) gives nothing.
    static std::optional<AppLanguage> fromRawValue(std::string_view raw);
    std::string_view rawValue() const;
    const Strings& strings() const;

    // The first preferred language that begins with one of the four codes; English otherwise.
    static AppLanguage systemDefault();

    // The stored choice when it is one of the four codes, else the system default (never stored).
    static AppLanguage current();
    static void setCurrent(AppLanguage language);

    static constexpr std::string_view settingsKey = "interfaceLanguage";

private:
    Value value_;
};

// The table of the language in force right now: what every producer of a message calls.
inline const Strings& currentStrings()
{
    return AppLanguage::current().strings();
}

} // namespace qb
