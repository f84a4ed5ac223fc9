/*
 * Cuts bilingual script text into recordable lines at marker lines, and checks that the markup is
 * sound. VoiceSegment::parse does the cutting: voiceSegments feeds it the English text or, when
 * that is blank, the Russian one, while plainText feeds it whichever text it is given. The marker
 * check runs parse over both texts, compares their line ids, and yields a MarkerProblem that
 * becomes a message only on request. ScriptBlock::validate adds the rules that span blocks: block
 * ids and line ids must each be unique over the whole script.
 */
#include "localization/AppLanguage.h"
#include "model/Models.h"
#include "platform/Text.h"
#include "platform/TextTable.h"

namespace qb {

// ASCII only, so no byte of a multi-byte UTF-8 character can pass. SentenceSplitter builds its
// labels from this same set, which is what makes them readable by segmentMarker.
bool isLabelCharacter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
        || c == '-';
}

namespace {

// Most texts of a long script hold no marker at all: one line, known without reading them line by line.
bool markerFree(std::string_view text)
{
    return text.find(markerOpen) == std::string_view::npos;
}

// The label of a marker line, or nothing for any other line.
std::optional<std::string_view> segmentMarker(std::string_view line)
{
    // The result is a view into the caller's text, so it must not outlive that text. "
    // [voice:a-1] " trims to 11 characters, and 11 - 7 - 1 leaves the 3 of "a-1"; "[voice:]"
    // leaves none and is no marker.
    const std::string_view trimmed = text::trimWhitespace(line);
    if (!trimmed.starts_with(markerOpen) || !trimmed.ends_with(']') || trimmed.size() < markerOpen.size() + 1) {
        return std::nullopt;
    }
    const std::string_view label = trimmed.substr(markerOpen.size(), trimmed.size() - markerOpen.size() - 1);
    if (label.empty()) {
        return std::nullopt;
    }
    for (const char c : label) {
        if (!isLabelCharacter(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return label;
}

} // namespace

bool isMarkedLineID(std::string_view id)
{
    return text::startsWith(id, markedLineIDPrefix);
}

// Text before the first valid marker is dropped, and so is a marker with nothing but blanks under
// it. "[voice:a]", "Hi", "[voice:b]" on three lines give one segment, "voice:a" with the text
// "Hi". A text without markers comes back whole and untrimmed under the fallback id.
std::vector<VoiceSegment> VoiceSegment::parse(
    std::string_view text, std::string_view fallbackID, std::string_view fallbackLabel)
{
    std::vector<VoiceSegment> segments;
    if (markerFree(text)) {
        // Moved in: a list written out in braces would copy the text once more.
        segments.push_back({std::string(fallbackID), std::string(fallbackLabel), std::string(text)});
        return segments;
    }
    // Empty until the first valid marker. Label and lines are views into `text`; only
    // appendCurrent copies them into strings.
    std::optional<std::string_view> currentLabel;
    std::vector<std::string_view> currentLines;

    const auto appendCurrent = [&] {
        if (!currentLabel) {
            return;
        }
        std::string body;
        for (std::size_t i = 0; i < currentLines.size(); ++i) {
            if (i > 0) {
                body += '\n';
            }
            body += currentLines[i];
        }
        const std::string_view trimmed = text::trimWhitespaceAndNewlines(body);
        if (trimmed.empty()) {
            return;
        }
        segments.push_back(
            {std::string(markedLineIDPrefix).append(*currentLabel), std::string(*currentLabel), std::string(trimmed)});
    };

    for (const std::string_view line : text::lines(text)) {
        // A malformed marker such as "[voice:a b]" is no label here: it joins the open segment as
        // ordinary text, and examine reports it later by counting.
        if (const auto label = segmentMarker(line)) {
            appendCurrent();
            currentLabel = label;
            currentLines.clear();
        } else if (currentLabel) {
            currentLines.push_back(line);
        }
    }
    // The last segment has no marker after it to close it.
    appendCurrent();

    // Markers were present but none gave a usable segment, so the whole text, marker lines
    // included, becomes the one line. This keeps the result non-empty, which hasVoiceMarkers
    // relies on when it calls front().
    if (segments.empty()) {
        segments.push_back({std::string(fallbackID), std::string(fallbackLabel), std::string(text)});
    }
    return segments;
}

namespace {

// The text a block's lines are read from: the English one, or the Russian one when the English is blank.
const std::string& linesSource(const ScriptBlock& block)
{
    return block.linesFromRussian() ? block.russian : block.english;
}

} // namespace

bool ScriptBlock::linesFromRussian() const
{
    return text::isBlank(english);
}

std::vector<VoiceSegment> ScriptBlock::voiceSegments() const
{
    return VoiceSegment::parse(linesSource(*this), id, number);
}

bool ScriptBlock::hasVoiceMarkers() const
{
    // The first segment is enough: parse returns either marked segments alone or the single
    // fallback one. A block whose own id starts with "voice:" also answers true, even without a
    // marker.
    return isMarkedLineID(voiceSegments().front().id);
}

std::string ScriptBlock::plainText(std::string_view side) const
{
    std::string out;
    bool first = true;
    for (const VoiceSegment& segment : VoiceSegment::parse(side, id, number)) {
        if (!first) {
            out += '\n';
        }
        out += segment.text;
        first = false;
    }
    return out;
}

namespace {

// The first problem of one non-blank text; its marked line ids go to `lineIDs`.
std::optional<MarkerProblem> examine(std::string_view text, const ScriptBlock& block, std::vector<std::string>& lineIDs)
{
    // Without a marker the text is one line under the block's own id, which may itself be a marked line's id.
    if (markerFree(text)) {
        if (isMarkedLineID(block.id)) {
            lineIDs.push_back(block.id);
        }
        return std::nullopt;
    }
    const std::vector<std::string_view> lines = text::lines(text);
    // Counts lines that hold the marker opening anywhere, well formed or not, to be set against
    // the segments parse accepts.
    std::size_t markerLike = 0;
    for (const std::string_view line : lines) {
        if (line.find(markerOpen) != std::string_view::npos) {
            ++markerLike;
        }
    }

    for (VoiceSegment& segment : VoiceSegment::parse(text, block.id, block.number)) {
        if (isMarkedLineID(segment.id)) {
            lineIDs.push_back(std::move(segment.id));
        }
    }

    if (markerLike > 0) {
        // Only the first non-blank line matters: if it does not begin with the marker opening,
        // parse would silently drop it.
        for (const std::string_view line : lines) {
            const std::string_view trimmed = text::trimWhitespace(line);
            if (trimmed.empty()) {
                continue;
            }
            if (!text::startsWith(trimmed, markerOpen)) {
                return MarkerProblem::preamble;
            }
            break;
        }
        // A malformed marker, one in the middle of a line, or one with no text under it adds to
        // markerLike but gives no id. "[voice:a]", "Hi", "[voice:b c]", "Yo" count 2 markers
        // against 1 id, so the markup is invalid.
        if (markerLike != lineIDs.size()) {
            return MarkerProblem::invalid;
        }
        platform::CanonicalTextSet seen(lineIDs.size());
        for (const std::string& id : lineIDs) {
            if (!seen.insert(id)) {
                return MarkerProblem::unique;
            }
        }
    }
    return std::nullopt;
}

// Order counts: the same labels in a different order are a mismatch, since lines of the two
// languages pair up by position.
bool sameLineIDs(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!text::canonicallyEqual(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// English is examined first, so its problem hides a Russian one. A blank text leaves its ids unset
// and is not compared, while a non-blank text without markers normally gives an empty list:
// marking only one of two filled texts is therefore a mismatch.
std::optional<MarkerProblem> markerProblem(const ScriptBlock& block)
{
    std::optional<std::vector<std::string>> englishIDs;
    std::optional<std::vector<std::string>> russianIDs;
    for (const auto& [text, ids] : {std::pair {&block.english, &englishIDs}, std::pair {&block.russian, &russianIDs}}) {
        // The variable `text` does not hide the namespace here, because lookup before "::" ignores
        // variables.
        if (text::isBlank(*text)) {
            continue;
        }
        std::vector<std::string> lineIDs;
        if (const auto problem = examine(*text, block, lineIDs)) {
            return problem;
        }
        *ids = std::move(lineIDs);
    }
    if (englishIDs && russianIDs && !sameLineIDs(*englishIDs, *russianIDs)) {
        return MarkerProblem::mismatch;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ScriptBlock::voiceMarkerIssue() const
{
    const auto problem = markerProblem(*this);
    if (!problem) {
        return std::nullopt;
    }
    return markerProblemMessage(*problem);
}

std::optional<MarkerProblem> ScriptBlock::voiceMarkerProblem() const
{
    return markerProblem(*this);
}

std::string ScriptBlock::markerProblemMessage(MarkerProblem problem)
{
    const Strings& strings = currentStrings();
    switch (problem) {
    case MarkerProblem::preamble:
        return strings.markerPreamble.str();
    case MarkerProblem::invalid:
        return strings.markerInvalid.str();
    case MarkerProblem::unique:
        return strings.markerUnique.str();
    case MarkerProblem::mismatch:
        return strings.markerMismatch.str();
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind lacks its message.
    return {};
}

// Blocks are checked in order, and each one for id, text, markup and then line ids, so the first
// failing check of the earliest bad block is the one thrown.
void ScriptBlock::validate(const std::vector<ScriptBlock>& blocks)
{
    if (blocks.empty()) {
        throw BoothError(currentStrings().errScriptEmpty.str());
    }
    platform::CanonicalTextSet blockIDs(blocks.size());
    platform::CanonicalTextSet lineIDs(blocks.size());
    for (const ScriptBlock& block : blocks) {
        if (block.id.empty() || !blockIDs.insert(block.id)) {
            throw BoothError(currentStrings().errBlockIDs.str());
        }
        if (text::isBlank(block.russian) && text::isBlank(block.english)) {
            throw BoothError(currentStrings().errBlockNoText(block.number));
        }
        // Must come before the line ids: a label repeated inside one block is then reported as a
        // markup problem, and the ids of the two texts are known to agree, so reading one text
        // below is enough.
        if (const auto issue = block.voiceMarkerIssue()) {
            throw BoothError(currentStrings().blockError(block.number, *issue));
        }
        // The one line of a text without a marker is the block's id: no need to make the line.
        if (markerFree(linesSource(block))) {
            // Unmarked block ids share this set with marked line ids, so a block with the id
            // "voice:a" clashes with a marker labelled "a" in another block.
            if (!lineIDs.insert(block.id)) {
                throw BoothError(currentStrings().errDuplicateLineID(block.id));
            }
            continue;
        }
        for (const VoiceSegment& segment : block.voiceSegments()) {
            // These segments are destroyed when the loop ends, while lineIDs lives on through the
            // later blocks.
            if (!lineIDs.insertCopy(segment.id)) {
                throw BoothError(currentStrings().errDuplicateLineID(segment.id));
            }
        }
    }
}

} // namespace qb
