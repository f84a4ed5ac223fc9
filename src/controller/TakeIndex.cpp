#include "controller/TakeIndex.h"

#include <QHashFunctions>

#include <algorithm>

#include "platform/Text.h"

namespace qb {

std::size_t TextKeyHash::operator()(std::string_view key) const noexcept
{
    return qHashBits(key.data(), key.size(), QHashSeed::globalSeed());
}

TakeIndex::TakeIndex(const std::vector<Take>& takes)
{
    // Room for as many lines again: a new take seldom makes the table grow all at once.
    numbers_.reserve(2 * takes.size() + 64);
    rebuild(takes);
}

void TakeIndex::rebuild(const std::vector<Take>& takes)
{
    for (Line& line : lines_) {
        line = {};
    }
    for (std::size_t position = 0; position < takes.size(); ++position) {
        Line& line = lines_[number(text::canonicalKey(takes[position].blockID))];
        line.positions.push_back(position);
        line.selected += takes[position].selected ? 1 : 0;
    }
}

std::uint32_t TakeIndex::number(const std::string& key)
{
    const auto [found, added] = numbers_.try_emplace(key, static_cast<std::uint32_t>(lines_.size()));
    if (added) {
        lines_.emplace_back();
    }
    return found->second;
}

void TakeIndex::number(BlockLines& lines)
{
    lines.lineNumbers.clear();
    for (const std::string& key : lines.lineKeys) {
        lines.lineNumbers.push_back(number(key));
    }
    lines.idNumber = number(lines.idKey);
}

void TakeIndex::appended(const std::vector<Take>& takes)
{
    const Take& take = takes.back();
    Line& line = lines_[number(text::canonicalKey(take.blockID))];
    line.positions.push_back(takes.size() - 1);
    line.selected += take.selected ? 1 : 0;
}

void TakeIndex::recount(const std::vector<Take>& takes, Line& line)
{
    line.selected = static_cast<std::size_t>(std::count_if(
        line.positions.begin(), line.positions.end(), [&](std::size_t position) { return takes[position].selected; }));
}

std::optional<std::uint32_t> TakeIndex::numberOf(std::string_view lineID) const
{
    const auto found = numbers_.find(text::canonicalKey(lineID));
    if (found == numbers_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void TakeIndex::marksChanged(const std::vector<Take>& takes, std::string_view lineID)
{
    if (const std::optional<std::uint32_t> line = numberOf(lineID)) {
        recount(takes, lines_[*line]);
    }
}

void TakeIndex::removed(const std::vector<Take>& takes, std::size_t position, std::string_view lineID)
{
    for (Line& line : lines_) {
        std::erase(line.positions, position);
        for (std::size_t& at : line.positions) {
            at -= at > position ? 1 : 0;
        }
    }
    if (const std::optional<std::uint32_t> line = numberOf(lineID)) {
        recount(takes, lines_[*line]);
    }
}

bool TakeIndex::hasTakeKey(const std::string& key) const
{
    const auto found = numbers_.find(key);
    return found != numbers_.end() && !lines_[found->second].positions.empty();
}

bool TakeIndex::hasSelectedTakeKey(const std::string& key) const
{
    const auto found = numbers_.find(key);
    return found != numbers_.end() && lines_[found->second].selected > 0;
}

bool TakeIndex::hasTake(std::string_view lineID) const
{
    return hasTakeKey(text::canonicalKey(lineID));
}

bool TakeIndex::hasSelectedTake(std::string_view lineID) const
{
    return hasSelectedTakeKey(text::canonicalKey(lineID));
}

const std::vector<std::size_t>& TakeIndex::positions(std::string_view lineID) const
{
    static const std::vector<std::size_t> none;
    const std::optional<std::uint32_t> line = numberOf(lineID);
    return line ? lines_[*line].positions : none;
}

std::optional<Take> TakeIndex::selectedTake(const std::vector<Take>& takes, std::string_view lineID) const
{
    for (const std::size_t position : positions(lineID)) {
        if (takes[position].selected) {
            return takes[position];
        }
    }
    return std::nullopt;
}

std::vector<Take> TakeIndex::takesFor(const std::vector<Take>& takes, std::string_view lineID) const
{
    std::vector<Take> line;
    for (const std::size_t position : positions(lineID)) {
        line.push_back(takes[position]);
    }
    std::stable_sort(line.begin(), line.end(), [](const Take& a, const Take& b) { return a.createdAt < b.createdAt; });
    return line;
}

bool operator==(const TakeIndex& a, const TakeIndex& b)
{
    // The same lines with the same takes, whatever numbers they were given.
    const auto filed = [](const TakeIndex& index) {
        std::size_t count = 0;
        for (const auto& line : index.lines_) {
            count += line.positions.empty() ? 0 : 1;
        }
        return count;
    };
    if (filed(a) != filed(b)) {
        return false;
    }
    for (const auto& [key, number] : a.numbers_) {
        const TakeIndex::Line& line = a.lines_[number];
        if (line.positions.empty()) {
            continue;
        }
        const auto other = b.numbers_.find(key);
        if (other == b.numbers_.end() || !(b.lines_[other->second] == line)) {
            return false;
        }
    }
    return true;
}

} // namespace qb
