#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ui/TextMeasure.h"

namespace qb {
struct BlockLines;
struct ScriptBlock;
} // namespace qb

namespace qb::ui {

class AudioCellMetrics;
class TextCellMetrics;

// The texts of the script's blocks as the table's rows measure them, measured once per block revision and held in
// flat arrays for the whole table: no allocation per row, and freed as a few blocks. A segment is the number of its
// word in the measure that measured it, four bytes, so a row costs no more than its words whatever their widths and
// cuts. The segments go into chunks of a fixed size, so the store grows without copying what it holds or reserving
// twice what it needs.
class RowMeasures final {
public:
    RowMeasures(TextCellMetrics& text, AudioCellMetrics& audio);

    // What a block measures: its script texts' shown pieces, its video texts, its markup problem or, for a marked
    // block, its lines' texts, and how many lines it has.
    struct Row {
        std::span<const MeasuredSpan> english, russian;
        MeasuredSpan videoRussian, videoEnglish;
        std::optional<MeasuredSpan> issue;
        std::span<const MeasuredSpan> lineTexts;
        std::size_t lineCount = 0;
    };
    // The block at `position` of a script of `blockCount` blocks, measured anew unless it was at this revision.
    // Valid until the next call.
    const Row& of(std::size_t position, std::size_t blockCount, std::uint64_t revision, const ScriptBlock& block,
        const BlockLines& lines);
    // Forgets every measure, as after a change of the interface language, which the markup problems are in.
    void clear();

    // The segments it holds, dead ones included.
    std::size_t segmentCount() const { return liveSegments_ + deadSegments_; }

private:
    // Where a row's segments are: one run in one chunk, its texts one after the other.
    struct Place {
        std::uint32_t chunk = 0;
        std::uint32_t firstSegment = 0; // in its chunk
        std::uint32_t segmentCount = 0;
    };
    struct Chunk {
        std::unique_ptr<MeasuredSegment[]> segments;
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;
    };
    static constexpr std::uint32_t chunkSize = 1u << 16;
    // How many of a row's texts each part holds, the two video texts between the script texts and the issue apart.
    struct Shape {
        std::uint32_t english = 0;
        std::uint32_t russian = 0;
        bool issue = false;
        std::uint32_t lineTexts = 0;
        std::uint32_t lineCount = 0;

        std::uint32_t pieces() const { return english + russian + 2 + (issue ? 1 : 0) + lineTexts; }
        bool operator==(const Shape&) const = default;
    };
    struct Entry {
        std::uint64_t revision = 0;
        Place place;
        std::uint32_t firstPiece = 0; // in `pieceSizes_`
        Shape shape;
        bool valid = false;
    };
    // Hands each text the row of `block` measures to `use(measure, text)`, in the order the row holds them, with the
    // measure it is measured with; answers the row's shape.
    template <class Use> Shape walk(const ScriptBlock& block, const BlockLines& lines, const Use& use) const;
    void measure(Entry& entry, const ScriptBlock& block, const BlockLines& lines);
    // The row as kept, and as measuring the block from scratch gives it, written out alike to be compared.
    struct Flat;
    Flat kept() const;
    Flat scanned(const ScriptBlock& block, const BlockLines& lines) const;
    // Where `count` segments go: the last chunk when they fit, else a new one.
    Place place(std::uint32_t count);
    // Copies the live measures into fresh arrays, in block order, once the dead ones outweigh them.
    void compactIfSparse();

    TextCellMetrics& text_;
    AudioCellMetrics& audio_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> pieceSizes_; // each text's segments, in row order
    std::vector<Chunk> chunks_;
    std::size_t liveSegments_ = 0;
    std::size_t deadSegments_ = 0;
    std::vector<MeasuredSegment> measured_; // scratch: one row's segments
    std::vector<MeasuredSpan> spans_;
    Row row_;
};

} // namespace qb::ui
