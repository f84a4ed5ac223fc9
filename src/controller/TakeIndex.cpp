/*
 * Files takes by line and by take id, holding positions in the caller's list rather than the takes
 * themselves. Each canonical line key gets a number that indexes both keys_ and lines_ and is not
 * withdrawn, since block lines store it. The list is passed in with each call and not kept, so
 * every append, mark change, removal or replacement has to be reported here before positions are
 * used again; each such report ends in checkAgainstScan.
 */
#include "controller/TakeIndex.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <map>

#include "platform/CheckedCaches.h"
#include "platform/Text.h"

namespace qb {

TakeIndex::TakeIndex(const std::vector<Take>& takes)
{
    // Room for as many lines again: a new take seldom makes the table grow all at once.
    numbers_.reserve(2 * takes.size() + 64);
    rebuild(takes);
}

void TakeIndex::rebuild(const std::vector<Take>& takes)
{
    // Lines are emptied, not dropped: keys_ and numbers_ stay, so numbers already stored in block
    // lines still point at the right entry.
    for (Line& line : lines_) {
        line = {};
    }
    takeIDs_.clear();
    // Room for a few more: the next take seldom makes the table grow all at once.
    takeIDs_.reserve(takes.size() + 64);
    takePositions_ = platform::TextTable(takes.size() + 64);
    for (std::size_t position = 0; position < takes.size(); ++position) {
        file(takes, position);
    }
    checkAgainstScan(takes);
}

std::string_view TakeIndex::idBytes(platform::TextTable::Number position) const
{
    const std::array<std::uint8_t, 16>& bytes = takeIDs_[position].bytes();
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void TakeIndex::fileID(const std::vector<Take>& takes, std::size_t position)
{
    // Ids are filed in list order without gaps, because a take's position is also its index in
    // takeIDs_.
    Q_ASSERT(takeIDs_.size() == position);
    // The id goes in before the insert, as idBytes reads the key back from takeIDs_ at this
    // position.
    takeIDs_.push_back(takes[position].id);
    // A hand-edited manifest may repeat an id: the first one listed answers, as a scan from the start would.
    takePositions_.insert(idBytes(static_cast<platform::TextTable::Number>(position)),
        static_cast<platform::TextTable::Number>(position),
        [this](platform::TextTable::Number n) { return idBytes(n); });
}

void TakeIndex::refileIDs(const std::vector<Take>& takes)
{
    takeIDs_.clear();
    takePositions_ = platform::TextTable(takes.size() + 64);
    for (std::size_t at = 0; at < takes.size(); ++at) {
        fileID(takes, at);
    }
}

void TakeIndex::file(const std::vector<Take>& takes, std::size_t position)
{
    const Take& take = takes[position];
    // A key seen for the first time gets its empty entry in lines_ while its number is worked out,
    // so the index is valid by the time it is used.
    Line& line = lines_[text::withCanonicalKey(take.blockID, [this](std::string_view key) { return number(key); })];
    line.positions.push_back(position);
    line.selected += take.selected ? 1 : 0;
    fileID(takes, position);
}

std::uint32_t TakeIndex::number(std::string_view key)
{
    // The next free number is offered and used only when the key is new: with three keys known, a
    // new one gets 3 and a known one keeps its own. keys_ and lines_ must then grow together.
    const auto [number, added] = numbers_.insert(key, static_cast<std::uint32_t>(keys_.size()),
        [this](std::uint32_t n) -> const std::string& { return keys_[n]; });
    if (added) {
        keys_.emplace_back(key);
        lines_.emplace_back();
    }
    return number;
}

// Fills lineNumbers in step with lineKeys, repeats included. Lines without takes get numbers too,
// so an entry in lines_ may have no positions.
void TakeIndex::number(BlockLines& lines)
{
    lines.lineNumbers.clear();
    for (const std::string& key : lines.lineKeys) {
        lines.lineNumbers.push_back(number(key));
    }
    // A block without markers has one line, under the block's own id: its key is looked up once.
    const bool ownLine = lines.lineKeys.size() == 1 && lines.lineKeys.front() == lines.idKey;
    lines.idNumber = ownLine ? lines.lineNumbers.front() : number(lines.idKey);
}

// The caller must have added the take to the end of the list already; exactly one is filed.
void TakeIndex::appended(const std::vector<Take>& takes)
{
    file(takes, takes.size() - 1);
    checkAgainstScan(takes);
}

// Counts the marks afresh from the line's positions, so it holds however many of them flipped.
void TakeIndex::recount(const std::vector<Take>& takes, Line& line)
{
    line.selected = static_cast<std::size_t>(std::count_if(
        line.positions.begin(), line.positions.end(), [&](std::size_t position) { return takes[position].selected; }));
}

std::optional<std::uint32_t> TakeIndex::numberOfKey(std::string_view key) const
{
    return numbers_.find(key, [this](std::uint32_t n) -> const std::string& { return keys_[n]; });
}

std::optional<std::uint32_t> TakeIndex::numberOf(std::string_view lineID) const
{
    return text::withCanonicalKey(lineID, [this](std::string_view key) { return numberOfKey(key); });
}

// Only this line is recounted, so marks changed on another line need a call of their own. An id
// without a number has no takes to count.
void TakeIndex::marksChanged(const std::vector<Take>& takes, std::string_view lineID)
{
    if (const std::optional<std::uint32_t> line = numberOf(lineID)) {
        recount(takes, lines_[*line]);
    }
    checkAgainstScan(takes);
}

// `takes` is the list after the removal, `position` the take's place before it. Removing position
// 2 turns a line's 1, 2, 4 into 1, 3. All lines are visited, since later takes of other lines
// shift as well.
void TakeIndex::removed(const std::vector<Take>& takes, std::size_t position, std::string_view lineID)
{
    for (Line& line : lines_) {
        std::erase(line.positions, position);
        for (std::size_t& at : line.positions) {
            at -= at > position ? 1 : 0;
        }
    }
    // Every later take moved up by one; a repeated id now answers with the take left in its place.
    refileIDs(takes);
    // Runs after the shift because it reads the new list through the positions. It also picks up a
    // mark set along with the removal, as when deleteTake marks another take of the line.
    if (const std::optional<std::uint32_t> line = numberOf(lineID)) {
        recount(takes, lines_[*line]);
    }
    checkAgainstScan(takes);
}

// Expects a key that is already canonical; hasTake makes one from a raw id first.
bool TakeIndex::hasTakeKey(std::string_view key) const
{
    const std::optional<std::uint32_t> number = numberOfKey(key);
    return number && hasTakeNumber(*number);
}

bool TakeIndex::hasSelectedTakeKey(std::string_view key) const
{
    const std::optional<std::uint32_t> number = numberOfKey(key);
    return number && hasSelectedTakeNumber(*number);
}

bool TakeIndex::hasTake(std::string_view lineID) const
{
    return text::withCanonicalKey(lineID, [this](std::string_view key) { return hasTakeKey(key); });
}

bool TakeIndex::hasSelectedTake(std::string_view lineID) const
{
    return text::withCanonicalKey(lineID, [this](std::string_view key) { return hasSelectedTakeKey(key); });
}

// An unknown line answers with a shared empty list, so a reference can be returned in both cases.
// The reference follows later changes to the index, so copy it before making any.
const std::vector<std::size_t>& TakeIndex::positions(std::string_view lineID) const
{
    static const std::vector<std::size_t> none;
    const std::optional<std::uint32_t> line = numberOf(lineID);
    return line ? lines_[*line].positions : none;
}

std::optional<std::size_t> TakeIndex::position(const Uuid& takeID) const
{
    const std::array<std::uint8_t, 16>& bytes = takeID.bytes();
    return takePositions_.find(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        [this](platform::TextTable::Number n) { return idBytes(n); });
}

// Should several takes of the line be marked, the first one listed answers. `takes` must be the
// list the index was last updated for.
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
    // Stable, so takes created at the same time stay in list order.
    std::stable_sort(line.begin(), line.end(), [](const Take& a, const Take& b) { return a.createdAt < b.createdAt; });
    return line;
}

void TakeIndex::checkAgainstScan(const std::vector<Take>& takes) const
{
    QB_CHECK_CACHE("take index", differenceFromScan(takes), std::string());
}

std::string TakeIndex::differenceFromScan(const std::vector<Take>& takes) const
{
    std::map<std::string, Line> lines;
    std::map<Uuid, std::size_t> firstPositions;
    for (std::size_t position = 0; position < takes.size(); ++position) {
        Line& line = lines[text::canonicalKey(takes[position].blockID)];
        line.positions.push_back(position);
        line.selected += takes[position].selected ? 1 : 0;
        firstPositions.try_emplace(takes[position].id, position);
    }
    for (const auto& [key, line] : lines) {
        const std::optional<std::uint32_t> number = numberOfKey(key);
        if (!number || !(lines_[*number] == line)) {
            return "the takes of line " + key;
        }
    }
    const auto filed
        = std::count_if(lines_.begin(), lines_.end(), [](const Line& line) { return !line.positions.empty(); });
    // The loop above cannot see takes left under a line the list no longer uses; comparing the
    // counts does. Entries that only hold a number are left out.
    if (static_cast<std::size_t>(filed) != lines.size()) {
        return "the number of lines with takes";
    }
    if (takeIDs_.size() != takes.size()) {
        return "the number of take ids";
    }
    for (const auto& [id, position] : firstPositions) {
        if (this->position(id) != position) {
            return "the position of take " + id.text();
        }
    }
    return {};
}

bool operator==(const TakeIndex& a, const TakeIndex& b)
{
    // The same lines with the same takes, whatever numbers they were given, and the takes found by id.
    const auto foundAlike = [](const TakeIndex& one, const TakeIndex& other) {
        return std::all_of(one.takeIDs_.begin(), one.takeIDs_.end(),
            [&](const Uuid& id) { return one.position(id) == other.position(id); });
    };
    // Asked both ways: if b holds one id more than a, every id of a is still found alike, and only
    // the second pass notices.
    if (!foundAlike(a, b) || !foundAlike(b, a)) {
        return false;
    }
    const auto filed = [](const TakeIndex& index) {
        std::size_t count = 0;
        for (const auto& line : index.lines_) {
            count += line.positions.empty() ? 0 : 1;
        }
        return count;
    };
    // With equal counts, matching each filed line of a below leaves no unmatched one in b.
    if (filed(a) != filed(b)) {
        return false;
    }
    for (std::size_t number = 0; number < a.lines_.size(); ++number) {
        const TakeIndex::Line& line = a.lines_[number];
        if (line.positions.empty()) {
            continue;
        }
        // Goes through the key because the two indexes may have numbered the same line
        // differently.
        const std::optional<std::uint32_t> other = b.numberOfKey(a.keys_[number]);
        if (!other || !(b.lines_[*other] == line)) {
            return false;
        }
    }
    return true;
}

} // namespace qb
