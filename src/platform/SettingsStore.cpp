/*
 * Reads a stored value as text or as an integer on top of the virtual value(), giving nothing when
 * the kind does not fit.
 */
#include "platform/SettingsStore.h"

#include <charconv>

namespace qb::platform {

std::optional<std::string> SettingsStore::string(std::string_view key) const
{
    auto stored = value(key);
    if (stored && std::holds_alternative<std::string>(*stored)) {
        return std::get<std::string>(std::move(*stored));
    }
    return std::nullopt;
}

std::optional<long long> SettingsStore::integer(std::string_view key) const
{
    auto stored = value(key);
    if (!stored) {
        return std::nullopt;
    }
    if (const auto* number = std::get_if<long long>(&*stored)) {
        return *number;
    }
    const std::string& text = std::get<std::string>(*stored);
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up: "12px" parses as 12 but stops at "p", so it gives nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return number;
}

} // namespace qb::platform
