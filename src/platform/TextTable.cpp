/*
 * Hashes texts with a key drawn once per process, grows an open-addressing table, and builds on
 * that table a set in which canonically equivalent spellings count as one text. A text is first
 * brought to its canonical key; the table then files a number for it, which is the key's index in
 * keys_. The views in keys_ own no bytes, so the caller's text or the string in kept_ behind each
 * one must stay in place while the set is used.
 */
#include "platform/TextTable.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstring>

#include <sys/random.h>
#include <unistd.h>

#include "platform/Memory.h"
#include "platform/Text.h"

namespace qb::platform {

namespace {

std::array<std::uint64_t, 2> processKey() noexcept
{
    std::array<std::uint64_t, 2> key {};
    // A short read counts as a refusal too, and both words are then overwritten.
    if (::getrandom(key.data(), sizeof key, 0) == static_cast<ssize_t>(sizeof key)) {
        return key;
    }
    // Should the system refuse, a key that still differs from run to run beats no program at all.
    key[0] = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    key[1]
        = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&key)) ^ static_cast<std::uint64_t>(::getpid());
    return key;
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() noexcept
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void absorb(std::uint64_t word) noexcept
    {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

} // namespace

std::uint64_t textHash(std::string_view text) noexcept
{
    // Drawn on the first call and fixed from then on, so hashes agree within one run but must not
    // be stored or sent to another process.
    static const std::array<std::uint64_t, 2> key = processKey();
    SipState state {key[0] ^ 0x736f6d6570736575ull, key[1] ^ 0x646f72616e646f6dull, key[0] ^ 0x6c7967656e657261ull,
        key[1] ^ 0x7465646279746573ull};
    const std::size_t whole = text.size() & ~std::size_t {7};
    for (std::size_t at = 0; at < whole; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        state.absorb(word); // little-endian words, as the algorithm reads them on this machine's byte order
    }
    // The top byte holds the length modulo 256 and the tail fills the bytes below: for 11 bytes,
    // three go in at shifts 0, 8 and 16 under a length of 0x0B.
    std::uint64_t last = std::uint64_t {text.size()} << 56;
    for (std::size_t at = whole; at < text.size(); ++at) {
        last |= std::uint64_t {static_cast<unsigned char>(text[at])} << (8 * (at - whole));
    }
    state.absorb(last);
    state.v2 ^= 0xff;
    state.round();
    state.round();
    state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

void TextTable::reserve(std::size_t count)
{
    // A power of two, so that size - 1 works as a mask, and at least twice the count, so that
    // probing meets an empty slot: 8 gives 16, 9 gives 32.
    std::size_t size = 16;
    while (size < 2 * count) {
        size *= 2;
    }
    if (size <= slots_.size()) {
        return;
    }
    std::vector<Slot> old = std::exchange(slots_, {});
    // Reserving allocates without constructing, so the pages are prefaulted before resize fills
    // them; resize stays within that capacity and does not move them.
    slots_.reserve(size);
    prefault(slots_.data(), size * sizeof(Slot));
    slots_.resize(size);
    const std::size_t mask = size - 1;
    for (const Slot& slot : old) {
        if (slot.filed == 0) {
            continue;
        }
        // The stored tag is enough to place an entry again, so no text is read or hashed here.
        std::size_t at = slot.tag & mask;
        while (slots_[at].filed != 0) {
            at = (at + 1) & mask;
        }
        slots_[at] = slot;
    }
}

CanonicalTextSet::CanonicalTextSet(std::size_t expected)
    : table_(expected)
{
    keys_.reserve(expected);
    prefault(keys_.data(), expected * sizeof(std::string_view));
}

bool CanonicalTextSet::insert(std::string_view text)
{
    if (std::optional<std::string> key = text::changedCanonicalKey(text)) {
        return insertKey(kept_.emplace_back(std::move(*key)));
    }
    // Already canonical, so the caller's own bytes are filed without a copy and must outlive the
    // set; insertCopy is for texts that do not.
    return insertKey(text);
}

bool CanonicalTextSet::insertCopy(std::string_view text)
{
    std::optional<std::string> key = text::changedCanonicalKey(text);
    return insertKey(kept_.emplace_back(key ? std::move(*key) : std::string(text)));
}

bool CanonicalTextSet::contains(std::string_view text) const
{
    return text::withCanonicalKey(text, [this](std::string_view key) {
        return table_.find(key, [this](TextTable::Number n) { return keys_[n]; }).has_value();
    });
}

bool CanonicalTextSet::insertKey(std::string_view key)
{
    const auto number = static_cast<TextTable::Number>(keys_.size());
    if (!table_.insert(key, number, [this](TextTable::Number n) { return keys_[n]; }).second) {
        return false;
    }
    // Added only once the table has taken the number, which keeps numbers and indices in step.
    keys_.push_back(key);
    return true;
}

} // namespace qb::platform
