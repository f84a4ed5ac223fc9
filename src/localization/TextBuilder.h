#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace qb {

// A text with placeholders {0}, {1}, {2} for its arguments, in the order of the parameters. Calling it
// copies the literal pieces and appends each argument in their place: integers in plain decimal, texts
// unchanged. Arguments are never searched for placeholders of their own.
template <typename... Args> class TextBuilder final {
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 3);
    static_assert(((std::is_same_v<Args, long long> || std::is_same_v<Args, std::string_view>)&&...));

public:
    constexpr TextBuilder(const char* pattern)
        : pattern_(pattern)
    {
    }

    std::string operator()(Args... args) const
    {
        std::string out;
        out.reserve(pattern_.size() + 16);
        std::size_t start = 0;
        for (std::size_t i = 0; i + 2 < pattern_.size(); ++i) {
            const char digit = pattern_[i + 1];
            if (pattern_[i] != '{' || pattern_[i + 2] != '}' || digit < '0'
                || digit >= static_cast<char>('0' + sizeof...(Args))) {
                continue;
            }
            out.append(pattern_.substr(start, i - start));
            appendArgument(out, static_cast<std::size_t>(digit - '0'), args...);
            i += 2;
            start = i + 1;
        }
        out.append(pattern_.substr(start));
        return out;
    }

    constexpr std::string_view pattern() const { return pattern_; }

private:
    static void append(std::string& out, std::string_view text) { out.append(text); }
    static void append(std::string& out, long long number)
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        out.append(digits, result.ptr);
    }

    template <typename First, typename... Rest>
    static void appendArgument(std::string& out, std::size_t index, First first, Rest... rest)
    {
        if (index == 0) {
            append(out, first);
        } else if constexpr (sizeof...(Rest) > 0) {
            appendArgument(out, index - 1, rest...);
        }
    }

    std::string_view pattern_;
};

} // namespace qb
