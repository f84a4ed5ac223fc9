#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/Models.h"
#include "platform/TextTable.h"

namespace qb {

// A take list as a save writes it: the listed takes, then the one appended to them, if any.
class TakeListView final {
public:
    TakeListView(const std::vector<Take>& listed, const Take* appended = nullptr)
        : listed_(listed)
        , appended_(appended)
    {
    }
    std::size_t size() const { return listed_.size() + (appended_ != nullptr ? 1 : 0); }
    const Take& operator[](std::size_t n) const { return n < listed_.size() ? listed_[n] : *appended_; }

private:
    std::span<const Take> listed_;
    const Take* appended_;
};

// The ids and file names of a take list that passed the take-list check, filed for finding repeats, so that the next
// check of a list beginning with the same takes files only the takes that follow them. A list is matched take by take
// (id and file name byte for byte), never trusted to be the one checked before.
class CheckedTakes final {
public:
    std::size_t size() const { return entries_.size(); }

    // How many leading takes of `takes` have the id and the file name of the filed take at their place.
    std::size_t sameLeading(const TakeListView& takes) const;
    // Forgets the takes filed from `count` on.
    void keep(std::size_t count);
    void clear();
    // Room for `count` takes without growing.
    void reserve(std::size_t count);

    // Files the take after those filed, `alwaysAsked` when its audio path is to be examined at every check; false,
    // filing nothing, when its id or its file name (under canonical equivalence) is filed already.
    bool file(const Take& take, bool alwaysAsked);

    // Whether the filed take at `n` has no audio file, as last examined; how many filed takes have none.
    void setAbsent(std::size_t n, bool absent);
    std::size_t absentCount() const { return absentCount_; }

    // The place of the filed take whose file name is `name` byte for byte.
    std::optional<std::size_t> placeOf(std::string_view name) const;
    // The places of the takes filed as always asked, in list order.
    const std::vector<std::uint32_t>& alwaysAsked() const { return alwaysAsked_; }

private:
    struct Entry {
        Uuid id;
        std::uint32_t nameAt;
        std::uint32_t nameSize;
        // The canonical key of the name: the name itself, or a text of its own in texts_.
        std::uint32_t keyAt;
        std::uint32_t keySize;
        bool absent = false;
    };
    std::string_view idOf(platform::TextTable::Number n) const;
    std::string_view nameOf(std::size_t n) const;
    std::string_view keyOf(platform::TextTable::Number n) const;

    std::vector<Entry> entries_;
    // The names and the keys that differ from them, one after another in list order.
    std::string texts_;
    platform::TextTable ids_;
    platform::TextTable keys_;
    std::vector<std::uint32_t> alwaysAsked_;
    std::size_t absentCount_ = 0;
};

} // namespace qb
