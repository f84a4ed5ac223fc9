#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb::platform {

// A hash of outside text (a script's ids, a take list's names, a folder's entries), keyed once per process by a
// random key so that crafted input cannot choose which of its texts collide. SipHash-1-3.
std::uint64_t textHash(std::string_view text) noexcept;

// Finds texts by the numbers 0, 1, 2, ... that the caller gives them and keeps the texts for (`textOf(number)`
// answers the text): one flat array of eight-byte slots probed in order, no allocation per text, so building a
// table of a hundred thousand texts stays within the cache's reach and makes no garbage.
class TextTable final {
public:
    using Number = std::uint32_t;

    TextTable() = default;
    explicit TextTable(std::size_t expected) { reserve(expected); }

    // Room for `count` texts without growing.
    void reserve(std::size_t count);
    std::size_t size() const { return count_; }

    // The number filed for a text equal to `text`.
    template <class TextOf> std::optional<Number> find(std::string_view text, const TextOf& textOf) const
    {
        if (slots_.empty()) {
            return std::nullopt;
        }
        const std::uint32_t tag = tagOf(text);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = tag & mask;; at = (at + 1) & mask) {
            const Slot slot = slots_[at];
            if (slot.filed == 0) {
                return std::nullopt;
            }
            if (slot.tag == tag && std::string_view(textOf(slot.filed - 1)) == text) {
                return slot.filed - 1;
            }
        }
    }

    // Files `text` under `number` unless a text equal to it is filed already; answers the number the text has and
    // whether it was filed now. Looks only at texts filed before.
    template <class TextOf> std::pair<Number, bool> insert(std::string_view text, Number number, const TextOf& textOf)
    {
        if (2 * (count_ + 1) > slots_.size()) {
            reserve(count_ + 1);
        }
        const std::uint32_t tag = tagOf(text);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = tag & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.filed == 0) {
                slot = {tag, number + 1};
                ++count_;
                return {number, true};
            }
            if (slot.tag == tag && std::string_view(textOf(slot.filed - 1)) == text) {
                return {slot.filed - 1, false};
            }
        }
    }

    // Forgets the text equal to `text`, if one is filed; tells whether one was. The texts filed after it in its run of
    // slots move back into the gap, so every other text is still found from its home slot.
    template <class TextOf> bool erase(std::string_view text, const TextOf& textOf)
    {
        if (slots_.empty()) {
            return false;
        }
        const std::uint32_t tag = tagOf(text);
        const std::size_t mask = slots_.size() - 1;
        std::size_t gap = tag & mask;
        for (;; gap = (gap + 1) & mask) {
            const Slot slot = slots_[gap];
            if (slot.filed == 0) {
                return false;
            }
            if (slot.tag == tag && std::string_view(textOf(slot.filed - 1)) == text) {
                break;
            }
        }
        for (std::size_t next = (gap + 1) & mask; slots_[next].filed != 0; next = (next + 1) & mask) {
            // A slot may fill the gap when its home lies at or before the gap, counted back along the run.
            if (((next - slots_[next].tag) & mask) >= ((next - gap) & mask)) {
                slots_[gap] = slots_[next];
                gap = next;
            }
        }
        slots_[gap] = {};
        --count_;
        return true;
    }

private:
    // The tag is the hash's high half; a slot's home is the tag's low bits, so growing needs no text again.
    struct Slot {
        std::uint32_t tag = 0;
        Number filed = 0; // the number plus one; zero for an empty slot
    };
    static std::uint32_t tagOf(std::string_view text) noexcept
    {
        return static_cast<std::uint32_t>(textHash(text) >> 32);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// A set of texts under canonical equivalence (text::canonicalKey), for finding the first repeat in a long list.
// It views the texts handed to `insert`, which must outlive it; only texts whose key differs from them are copied.
class CanonicalTextSet final {
public:
    explicit CanonicalTextSet(std::size_t expected = 0);
    // A copy would view the texts the original keeps.
    CanonicalTextSet(const CanonicalTextSet&) = delete;
    CanonicalTextSet& operator=(const CanonicalTextSet&) = delete;
    CanonicalTextSet(CanonicalTextSet&&) = default;
    CanonicalTextSet& operator=(CanonicalTextSet&&) = default;

    // False when an equivalent text is in the set already.
    bool insert(std::string_view text);
    // The same for a text the set keeps itself.
    bool insertCopy(std::string_view text);
    bool contains(std::string_view text) const;

private:
    bool insertKey(std::string_view key);

    std::vector<std::string_view> keys_;
    std::deque<std::string> kept_;
    TextTable table_;
};

} // namespace qb::platform
