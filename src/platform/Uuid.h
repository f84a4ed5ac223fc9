#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// A 128-bit UUID. Text form: 8-4-4-4-12 hexadecimal digits, read in either case, written upper case.
class Uuid final {
public:
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes)
        : bytes_(bytes)
    {
    }

    static std::optional<Uuid> parse(std::string_view text);
    static Uuid random(); // version 4

    std::string text() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_ {};
};

} // namespace qb

template <> struct std::hash<qb::Uuid> {
    std::size_t operator()(const qb::Uuid& id) const noexcept
    {
        std::size_t hash = 14695981039346656037ull; // FNV-1a over the 16 bytes
        for (const std::uint8_t byte : id.bytes()) {
            hash = (hash ^ byte) * 1099511628211ull;
        }
        return hash;
    }
};
