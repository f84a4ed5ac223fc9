/*
 * Keeps the measured segments of the table's rows, so that a row is measured again only when its
 * revision or the number of blocks changes. A walk over a row's texts in one fixed order yields
 * the segments, which go into shared chunks, and the size of each text, which goes into one flat
 * list; a lookup cuts them into a span per text again. Measuring a row anew leaves its old
 * segments dead until compaction drops them. The row returned refers to shared storage and holds
 * only until the next lookup or clear.
 */
#include "ui/RowMeasures.h"

#include <algorithm>
#include <tuple>

#include "controller/BlockLines.h"
#include "model/Models.h"
#include "platform/CheckedCaches.h"
#include "ui/AudioCellLayout.h"
#include "ui/TextCells.h"

namespace qb::ui {

RowMeasures::RowMeasures(TextCellMetrics& text, AudioCellMetrics& audio)
    : text_(text)
    , audio_(audio)
{
}

void RowMeasures::clear()
{
    entries_.clear();
    pieceSizes_.clear();
    chunks_.clear();
    liveSegments_ = 0;
    deadSegments_ = 0;
}

// Reserves consecutive segments at the end of the last chunk. A row never straddles two chunks, so
// one start and the text sizes are enough to find everything in it. If 10 segments are free and 20
// are needed, a new chunk is begun and the 10 stay unused.
RowMeasures::Place RowMeasures::place(std::uint32_t count)
{
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().size < count) {
        Chunk chunk;
        // A row longer than a chunk gets one of its own.
        chunk.capacity = std::max(chunkSize, count);
        // The contents need no clearing, as both callers fill the reserved room right away.
        chunk.segments = std::make_unique_for_overwrite<MeasuredSegment[]>(chunk.capacity);
        chunks_.push_back(std::move(chunk));
    }
    Place placed;
    placed.chunk = static_cast<std::uint32_t>(chunks_.size() - 1);
    placed.firstSegment = chunks_.back().size;
    placed.segmentCount = count;
    chunks_.back().size += count;
    liveSegments_ += count;
    return placed;
}

// Passes each text of the row to use with the measure it is drawn by: English pieces, Russian
// pieces, Russian video, English video, then the issue or the line texts. The lookup and kept read
// the spans in this same order, so a change here has to be made there too.
template <class Use>
RowMeasures::Shape RowMeasures::walk(const ScriptBlock& block, const BlockLines& lines, const Use& use) const
{
    Shape shape;
    for (const bool english : {true, false}) {
        TextCell cell;
        cell.value = QString::fromStdString(english ? block.english : block.russian);
        cell.lines = &lines;
        cell.primary = english;
        const std::vector<QString> pieces = shownPieces(cell);
        for (const QString& piece : pieces) {
            use(text_.measureFor(english), piece);
        }
        (english ? shape.english : shape.russian) = static_cast<std::uint32_t>(pieces.size());
    }
    for (const std::optional<std::string>* video : {&block.videoRussian, &block.videoEnglish}) {
        TextCell cell;
        cell.value = QString::fromStdString(video->value_or(std::string()));
        // Each video gives exactly one text, an absent one the first piece of an empty cell, so
        // the shape needs no count for them.
        use(text_.regular, shownPieces(cell).front());
    }
    if (const std::optional<std::string> issue = lines.issue()) {
        shape.issue = true;
        use(audio_.issueMeasure, QString::fromStdString(*issue));
    } else {
        shape.lineCount = static_cast<std::uint32_t>(lines.lines.size());
        // Unmarked lines are counted but not measured, which is why the shape keeps the line count
        // apart from the number of line texts.
        if (lines.marked) {
            for (const VoiceSegment& segment : lines.lines) {
                use(audio_.lineMeasure, QString::fromStdString(segment.text));
            }
            shape.lineTexts = shape.lineCount;
        }
    }
    return shape;
}

void RowMeasures::measure(Entry& entry, const ScriptBlock& block, const BlockLines& lines)
{
    // The sizes are appended even when the row was measured before; its old ones stay in the list
    // until the next compaction.
    entry.firstPiece = static_cast<std::uint32_t>(pieceSizes_.size());
    // The segments are gathered here first, because their total must be known before room for the
    // whole row can be reserved.
    measured_.clear();
    entry.shape = walk(block, lines, [this](TextMeasure& measure, const QString& text) {
        const std::size_t before = measured_.size();
        measure.measureInto(text, measured_);
        pieceSizes_.push_back(static_cast<std::uint32_t>(measured_.size() - before));
    });
    entry.place = place(static_cast<std::uint32_t>(measured_.size()));
    std::copy(measured_.begin(), measured_.end(), chunks_[entry.place.chunk].segments.get() + entry.place.firstSegment);
}

void RowMeasures::compactIfSparse()
{
    // Copying pays only when at least 4096 segments are dead and they are no fewer than the live
    // ones: 5000 dead beside 6000 live are left, 6000 beside 6000 are dropped.
    if (deadSegments_ < 4096 || deadSegments_ < liveSegments_) {
        return;
    }
    std::vector<std::uint32_t> pieceSizes;
    pieceSizes.reserve(pieceSizes_.size());
    // The old chunks stay alive here while the rows are copied out of them; place starts again
    // with none and counts the live segments anew.
    std::vector<Chunk> chunks = std::move(chunks_);
    chunks_.clear();
    liveSegments_ = 0;
    deadSegments_ = 0;
    for (Entry& entry : entries_) {
        if (!entry.valid) {
            continue;
        }
        const std::uint32_t first = entry.firstPiece;
        entry.firstPiece = static_cast<std::uint32_t>(pieceSizes.size());
        pieceSizes.insert(
            pieceSizes.end(), pieceSizes_.begin() + first, pieceSizes_.begin() + first + entry.shape.pieces());
        const Place old = entry.place;
        const MeasuredSegment* from = chunks[old.chunk].segments.get() + old.firstSegment;
        entry.place = place(old.segmentCount);
        std::copy(from, from + old.segmentCount, chunks_[entry.place.chunk].segments.get() + entry.place.firstSegment);
    }
    pieceSizes_ = std::move(pieceSizes);
}

// A row's measures by value, independent of where segments and cuts are stored, so that kept and
// freshly made ones can be compared with ==.
struct RowMeasures::Flat {
    // Per text: its segments' advance, blanks, cuts and whether it opens a paragraph, as the measure that made them
    // resolves them, and its size; the row's shape.
    std::vector<std::tuple<float, float, std::size_t, bool>> segments;
    // The cuts of all segments in one list; the count in each segment's tuple tells how many are
    // its own.
    std::vector<float> cuts;
    std::vector<std::size_t> sizes;
    Shape shape;

    void add(const TextMeasure& measure, MeasuredSpan text)
    {
        for (const MeasuredSegment& segment : text.segments) {
            const TextMeasure::Resolved resolved = measure.resolve(segment);
            segments.emplace_back(resolved.advance, resolved.blanks, resolved.cuts.size(), segment.opensParagraph());
            cuts.insert(cuts.end(), resolved.cuts.begin(), resolved.cuts.end());
        }
        sizes.push_back(text.segments.size());
    }
    bool operator==(const Flat&) const = default;
};

// Reads the spans of the current row rather than the entry, so the comparison covers the cutting
// into spans as well as the stored segments.
RowMeasures::Flat RowMeasures::kept() const
{
    Flat flat;
    for (const bool english : {true, false}) {
        for (const MeasuredSpan& text : english ? row_.english : row_.russian) {
            flat.add(text_.measureFor(english), text);
        }
    }
    flat.add(text_.regular, row_.videoRussian);
    flat.add(text_.regular, row_.videoEnglish);
    if (row_.issue) {
        flat.add(audio_.issueMeasure, *row_.issue);
    }
    for (const MeasuredSpan& text : row_.lineTexts) {
        flat.add(audio_.lineMeasure, text);
    }
    flat.shape = {static_cast<std::uint32_t>(row_.english.size()), static_cast<std::uint32_t>(row_.russian.size()),
        row_.issue.has_value(), static_cast<std::uint32_t>(row_.lineTexts.size()),
        static_cast<std::uint32_t>(row_.lineCount)};
    return flat;
}

RowMeasures::Flat RowMeasures::scanned(const ScriptBlock& block, const BlockLines& lines) const
{
    Flat flat;
    flat.shape = walk(
        block, lines, [&flat](TextMeasure& measure, const QString& text) { flat.add(measure, measure.measure(text)); });
    return flat;
}

// The position must be below the block count, as it is used as an index unchecked.
const RowMeasures::Row& RowMeasures::of(std::size_t position, std::size_t blockCount, std::uint64_t revision,
    const ScriptBlock& block, const BlockLines& lines)
{
    if (entries_.size() != blockCount) {
        // The blocks moved (a split, another script): their measures would be found under other positions.
        clear();
        entries_.resize(blockCount);
    }
    Entry& entry = entries_[position];
    if (!entry.valid || entry.revision != revision) {
        // The order matters: the entry is marked invalid first so that compaction leaves its old
        // segments out, and compaction comes before measuring so that the new ones are added to
        // the compacted storage.
        if (entry.valid) {
            liveSegments_ -= entry.place.segmentCount;
            deadSegments_ += entry.place.segmentCount;
            entry.valid = false;
            compactIfSparse();
        }
        measure(entry, block, lines);
        entry.revision = revision;
        entry.valid = true;
    }

    spans_.clear();
    const MeasuredSegment* segments = chunks_[entry.place.chunk].segments.get() + entry.place.firstSegment;
    // Each text starts where the one before it ended: sizes 3, 0 and 5 give spans starting at 0, 3
    // and 3.
    for (std::uint32_t i = 0; i < entry.shape.pieces(); ++i) {
        const std::uint32_t size = pieceSizes_[entry.firstPiece + i];
        spans_.push_back({std::span<const MeasuredSegment>(segments, size)});
        segments += size;
    }
    // Taken only once all spans are in, since growing the vector could move them. With two English
    // pieces and one Russian, the videos are spans 3 and 4, and the issue or the line texts start
    // at 5.
    const std::span<const MeasuredSpan> spans = spans_;
    std::size_t at = 0;
    row_.english = spans.subspan(at, entry.shape.english);
    at += entry.shape.english;
    row_.russian = spans.subspan(at, entry.shape.russian);
    at += entry.shape.russian;
    row_.videoRussian = spans[at++];
    row_.videoEnglish = spans[at++];
    row_.issue = entry.shape.issue ? std::optional<MeasuredSpan>(spans[at++]) : std::nullopt;
    row_.lineTexts = spans.subspan(at, entry.shape.lineTexts);
    row_.lineCount = entry.shape.lineCount;
    QB_CHECK_CACHE("row measures", kept(), scanned(block, lines));
    return row_;
}

} // namespace qb::ui
