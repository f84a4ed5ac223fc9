/*
 * Keeps the ids and names of checked takes so that repeats are found by lookup. Two tables hold
 * place numbers and read the text behind a number back from the entries and the shared string, so
 * these must stay intact while a table is searched or erased from. A new check measures the
 * matching start, drops the rest, then files what follows from size() on.
 */
#include "storage/CheckedTakes.h"

#include <algorithm>

#include "platform/Text.h"

namespace qb {
namespace {

std::string_view bytesOf(const Uuid& id)
{
    return {reinterpret_cast<const char*>(id.bytes().data()), id.bytes().size()};
}

} // namespace

std::string_view CheckedTakes::idOf(platform::TextTable::Number n) const
{
    return bytesOf(entries_[n].id);
}

std::string_view CheckedTakes::nameOf(std::size_t n) const
{
    return std::string_view(texts_).substr(entries_[n].nameAt, entries_[n].nameSize);
}

std::string_view CheckedTakes::keyOf(platform::TextTable::Number n) const
{
    return std::string_view(texts_).substr(entries_[n].keyAt, entries_[n].keySize);
}

std::size_t CheckedTakes::sameLeading(const TakeListView& takes) const
{
    const std::size_t count = std::min(takes.size(), entries_.size());
    std::size_t same = 0;
    while (same < count && takes[same].id == entries_[same].id && takes[same].fileName == nameOf(same)) {
        ++same;
    }
    return same;
}

void CheckedTakes::keep(std::size_t count)
{
    if (count >= entries_.size()) {
        return;
    }
    // Past half the list, filing the rest again costs less than taking each out.
    if (entries_.size() - count > count) {
        clear();
        return;
    }
    for (std::size_t n = entries_.size(); n-- > count;) {
        absentCount_ -= entries_[n].absent ? 1 : 0;
        ids_.erase(idOf(static_cast<platform::TextTable::Number>(n)), [this](auto at) { return idOf(at); });
        keys_.erase(keyOf(static_cast<platform::TextTable::Number>(n)), [this](auto at) { return keyOf(at); });
    }
    // Cut only after the erasures above, which still read these texts. Each take's name and key
    // are appended together, so the first dropped name starts where the kept text ends.
    texts_.resize(entries_[count].nameAt);
    entries_.resize(count);
    // Places are appended in rising order, which the binary search relies on.
    alwaysAsked_.erase(std::lower_bound(alwaysAsked_.begin(), alwaysAsked_.end(), count), alwaysAsked_.end());
}

void CheckedTakes::clear()
{
    entries_.clear();
    texts_.clear();
    ids_ = {};
    keys_ = {};
    alwaysAsked_.clear();
    absentCount_ = 0;
}

void CheckedTakes::reserve(std::size_t count)
{
    entries_.reserve(count);
    ids_.reserve(count);
    keys_.reserve(count);
}

bool CheckedTakes::file(const Take& take, bool alwaysAsked)
{
    const auto number = static_cast<platform::TextTable::Number>(entries_.size());
    // Only looked up here and inserted last, so a take refused for its name leaves no id behind.
    if (ids_.find(bytesOf(take.id), [this](auto at) { return idOf(at); })) {
        return false;
    }
    const std::optional<std::string> changedKey = text::changedCanonicalKey(take.fileName);
    const std::string_view key = changedKey ? std::string_view(*changedKey) : std::string_view(take.fileName);
    if (!keys_.insert(key, number, [this](auto at) { return keyOf(at); }).second) {
        return false;
    }
    Entry entry {take.id, static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(take.fileName.size()),
        static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(take.fileName.size())};
    texts_ += take.fileName;
    // A name of 5 bytes at offset 10 serves as its own key at 10; a differing key is stored after
    // it, at 15.
    if (changedKey) {
        entry.keyAt = static_cast<std::uint32_t>(texts_.size());
        entry.keySize = static_cast<std::uint32_t>(changedKey->size());
        texts_ += *changedKey;
    }
    entries_.push_back(entry);
    ids_.insert(bytesOf(take.id), number, [this](auto at) { return idOf(at); });
    if (alwaysAsked) {
        alwaysAsked_.push_back(number);
    }
    return true;
}

void CheckedTakes::setAbsent(std::size_t n, bool absent)
{
    // Repeating a state must not count it twice.
    if (entries_[n].absent == absent) {
        return;
    }
    entries_[n].absent = absent;
    if (absent) {
        ++absentCount_;
    } else {
        --absentCount_;
    }
}

std::optional<std::size_t> CheckedTakes::placeOf(std::string_view name) const
{
    return text::withCanonicalKey(name, [&](std::string_view key) -> std::optional<std::size_t> {
        const std::optional<platform::TextTable::Number> found = keys_.find(key, [this](auto at) { return keyOf(at); });
        // The key also matches equivalent names spelled in other bytes, which are not this file
        // name.
        if (found && nameOf(*found) == name) {
            return *found;
        }
        return std::nullopt;
    });
}

} // namespace qb
