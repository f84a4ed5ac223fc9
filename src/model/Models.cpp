#include "model/Models.h"

#include "platform/Text.h"

namespace qb {
namespace {

constexpr std::string_view markerOpen = "[voice:";

bool isLabelCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
        || c == '-';
}

// The label of a marker line, or nothing for any other line.
std::optional<std::string_view> segmentMarker(std::string_view line)
{
    const std::string_view trimmed = text::trimWhitespace(line);
    if (!trimmed.starts_with(markerOpen) || !trimmed.ends_with(']') || trimmed.size() < markerOpen.size() + 1) {
        return std::nullopt;
    }
    const std::string_view label = trimmed.substr(markerOpen.size(), trimmed.size() - markerOpen.size() - 1);
    if (label.empty()) {
        return std::nullopt;
    }
    for (const char c : label) {
        if (!isLabelCharacter(c)) {
            return std::nullopt;
        }
    }
    return label;
}

bool optionalEqual(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || text::canonicallyEqual(*a, *b);
}

void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t textHash(std::string_view s)
{
    return std::hash<std::string> {}(text::canonicalKey(s));
}

std::size_t optionalHash(const std::optional<std::string>& s)
{
    return s ? textHash(*s) + 1 : 0;
}

} // namespace

bool isMarkedLineID(std::string_view id)
{
    return text::startsWith(id, markedLineIDPrefix);
}

std::vector<VoiceSegment> VoiceSegment::parse(
    std::string_view text, std::string_view fallbackID, std::string_view fallbackLabel)
{
    std::vector<VoiceSegment> segments;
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
        if (const auto label = segmentMarker(line)) {
            appendCurrent();
            currentLabel = label;
            currentLines.clear();
        } else if (currentLabel) {
            currentLines.push_back(line);
        }
    }
    appendCurrent();

    if (segments.empty()) {
        segments.push_back({std::string(fallbackID), std::string(fallbackLabel), std::string(text)});
    }
    return segments;
}

bool operator==(const VoiceSegment& a, const VoiceSegment& b)
{
    return text::canonicallyEqual(a.id, b.id) && text::canonicallyEqual(a.label, b.label)
        && text::canonicallyEqual(a.text, b.text);
}

std::vector<VoiceSegment> ScriptBlock::voiceSegments() const
{
    const std::string& source = text::isBlank(english) ? russian : english;
    return VoiceSegment::parse(source, id, number);
}

bool ScriptBlock::mentionsMarkers() const
{
    constexpr std::string_view markerOpen = "[voice:";
    return english.find(markerOpen) != std::string::npos || russian.find(markerOpen) != std::string::npos;
}

bool ScriptBlock::hasVoiceMarkers() const
{
    // Without a marker the one line is the block's own id.
    return isMarkedLineID(mentionsMarkers() ? voiceSegments().front().id : id);
}

bool operator==(const ScriptBlock& a, const ScriptBlock& b)
{
    return text::canonicallyEqual(a.id, b.id) && text::canonicallyEqual(a.number, b.number)
        && optionalEqual(a.videoRussian, b.videoRussian) && optionalEqual(a.videoEnglish, b.videoEnglish)
        && text::canonicallyEqual(a.russian, b.russian) && text::canonicallyEqual(a.english, b.english)
        && optionalEqual(a.voiceStatus, b.voiceStatus) && optionalEqual(a.voiceNote, b.voiceNote);
}

bool operator==(const Take& a, const Take& b)
{
    return a.id == b.id && text::canonicallyEqual(a.blockID, b.blockID)
        && text::canonicallyEqual(a.fileName, b.fileName) && a.createdAt == b.createdAt && a.selected == b.selected;
}

} // namespace qb

std::size_t std::hash<qb::VoiceSegment>::operator()(const qb::VoiceSegment& segment) const
{
    std::size_t seed = qb::textHash(segment.id);
    qb::combine(seed, qb::textHash(segment.label));
    qb::combine(seed, qb::textHash(segment.text));
    return seed;
}

std::size_t std::hash<qb::ScriptBlock>::operator()(const qb::ScriptBlock& block) const
{
    std::size_t seed = qb::textHash(block.id);
    qb::combine(seed, qb::textHash(block.number));
    qb::combine(seed, qb::optionalHash(block.videoRussian));
    qb::combine(seed, qb::optionalHash(block.videoEnglish));
    qb::combine(seed, qb::textHash(block.russian));
    qb::combine(seed, qb::textHash(block.english));
    qb::combine(seed, qb::optionalHash(block.voiceStatus));
    qb::combine(seed, qb::optionalHash(block.voiceNote));
    return seed;
}

std::size_t std::hash<qb::Take>::operator()(const qb::Take& take) const
{
    std::size_t seed = 0;
    qb::combine(seed, std::hash<qb::Uuid> {}(take.id));
    qb::combine(seed, qb::textHash(take.blockID));
    qb::combine(seed, qb::textHash(take.fileName));
    qb::combine(seed, std::hash<qb::Timestamp::rep> {}(take.createdAt.time_since_epoch().count()));
    qb::combine(seed, take.selected ? 1 : 0);
    return seed;
}
