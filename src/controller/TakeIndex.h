#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controller/BlockLines.h"
#include "model/Models.h"
#include "platform/TextTable.h"

namespace qb {

// The takes of each line of one take list, by canonical line id (a VoiceSegment id, or a block id): where in the
// list they stand (manifest order) and how many are marked best. The one place takes are matched to lines: under
// canonical equivalence; an id no take carries gives false, false, nothing, empty. Kept current with the list through
// the three changes the workflow makes to it, so a question about a line is one lookup and a new take costs one
// insertion. Each line key is filed under a number it keeps for the index's life (also across `rebuild`), so blocks can
// ask by number without hashing.
class TakeIndex final {
public:
    explicit TakeIndex(const std::vector<Take>& takes);

    // The index of another list, keeping the numbers given so far.
    void rebuild(const std::vector<Take>& takes);
    // The number of a canonical line key, given now if it has none yet.
    std::uint32_t number(std::string_view key);
    // Numbers the lines and the id of a block's lines.
    void number(BlockLines& lines);
    // The number of a line id's canonical key, if it has one; every number given so far is below `numberCount`.
    std::optional<std::uint32_t> numberOf(std::string_view lineID) const;
    std::size_t numberCount() const { return lines_.size(); }
    bool hasTakeNumber(std::uint32_t number) const { return !lines_[number].positions.empty(); }
    const std::vector<std::size_t>& positionsOfNumber(std::uint32_t number) const { return lines_[number].positions; }
    bool hasSelectedTakeNumber(std::uint32_t number) const { return lines_[number].selected > 0; }

    // `takes` gained its last element.
    void appended(const std::vector<Take>& takes);
    // The best-take marks of the line's takes changed; nothing else did.
    void marksChanged(const std::vector<Take>& takes, std::string_view lineID);
    // The take that stood at `position` left the list, which is now `takes`; marks of its line may have changed.
    void removed(const std::vector<Take>& takes, std::size_t position, std::string_view lineID);

    bool hasTake(std::string_view lineID) const;
    bool hasSelectedTake(std::string_view lineID) const;
    // The same by a key already in canonical form.
    bool hasTakeKey(std::string_view key) const;
    bool hasSelectedTakeKey(std::string_view key) const;
    // The positions in the list of the line's takes, in manifest order.
    const std::vector<std::size_t>& positions(std::string_view lineID) const;
    // Where the first take with the id stands in the list.
    std::optional<std::size_t> position(const Uuid& takeID) const;

    // The first take marked best in manifest order (a hand-edited manifest may mark several).
    std::optional<Take> selectedTake(const std::vector<Take>& takes, std::string_view lineID) const;
    // The line's takes, oldest first; takes made at the same moment keep their manifest order.
    std::vector<Take> takesFor(const std::vector<Take>& takes, std::string_view lineID) const;

    friend bool operator==(const TakeIndex& a, const TakeIndex& b);

    // Where the index answers otherwise than a plain scan of `takes` (each take's line key, its position and mark,
    // each id's first position); empty when it answers alike.
    std::string differenceFromScan(const std::vector<Take>& takes) const;

private:
    struct Line {
        std::vector<std::size_t> positions;
        std::size_t selected = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };
    // Files the take at `position` under its line, after those filed before it.
    void file(const std::vector<Take>& takes, std::size_t position);
    void recount(const std::vector<Take>& takes, Line& line);
    std::optional<std::uint32_t> numberOfKey(std::string_view key) const;
    void checkAgainstScan(const std::vector<Take>& takes) const;

    // Take ids come from the manifest, outside text: they are found as the text table finds texts, by a keyed hash.
    void fileID(const std::vector<Take>& takes, std::size_t position);
    void refileIDs(const std::vector<Take>& takes);
    std::string_view idBytes(platform::TextTable::Number position) const;

    // Each line's canonical key and its takes under the line's number; the table finds the number by key.
    std::vector<std::string> keys_;
    std::vector<Line> lines_;
    platform::TextTable numbers_;
    // Each take's id at its position in the list, and the table that finds the first position of an id.
    std::vector<Uuid> takeIDs_;
    platform::TextTable takePositions_;
};

} // namespace qb
