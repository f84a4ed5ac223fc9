#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/BoothError.h"
#include "platform/Uuid.h"

namespace qb {

// A marker line: "[voice:", a label of label characters, "]", alone on its line but for blanks.
inline constexpr std::string_view markerOpen = "[voice:";
bool isLabelCharacter(char32_t c);
// The start of every marked line id: "voice:" followed by the label.
inline constexpr std::string_view markedLineIDPrefix = "voice:";
// Whether a line id (or a block id standing in for one) counts as a marked line.
bool isMarkedLineID(std::string_view id);

// One recordable line of a block.
struct VoiceSegment {
    std::string id;
    std::string label;
    std::string text;

    // Cuts a text into its lines by "[voice:label]" marker lines; never empty.
    static std::vector<VoiceSegment> parse(
        std::string_view text, std::string_view fallbackID, std::string_view fallbackLabel);

    friend bool operator==(const VoiceSegment& a, const VoiceSegment& b);
};

// The kinds of markup problem a block can have, as its check finds them.
enum class MarkerProblem { preamble, invalid, unique, mismatch };

// One block of the bilingual script.
struct ScriptBlock {
    std::string id;
    std::string number;
    std::optional<std::string> videoRussian {};
    std::optional<std::string> videoEnglish {};
    std::string russian;
    std::string english;
    std::optional<std::string> voiceStatus {};
    std::optional<std::string> voiceNote {};

    std::vector<VoiceSegment> voiceSegments() const;
    bool hasVoiceMarkers() const;
    // Whether the lines are read from the Russian text, as they are when the English is blank.
    bool linesFromRussian() const;
    // One of the block's texts without its marker lines: the texts of its segments, one a line.
    std::string plainText(std::string_view side) const;
    // The message of the block's first markup problem, in the current language, or nothing.
    std::optional<std::string> voiceMarkerIssue() const;
    // The same problem by its kind, which stays true whatever the language.
    std::optional<MarkerProblem> voiceMarkerProblem() const;
    // A problem's message in the current language.
    static std::string markerProblemMessage(MarkerProblem problem);

    // The whole-script check: throws a BoothError at the first problem.
    static void validate(const std::vector<ScriptBlock>& blocks);

    friend bool operator==(const ScriptBlock& a, const ScriptBlock& b);
};

// One field of a block: a text, or an optional text that may be absent.
struct BlockField {
    std::string_view key; // in the JSON forms
    std::string ScriptBlock::*text = nullptr;
    std::optional<std::string> ScriptBlock::*optionalText = nullptr;
    int column = 0; // the workbook column the import reads it from (A is 1); 0 for the id, made from the row
};

// A block's fields in field order, the order in which a read checks them. Equality, hashing, the JSON forms,
// the import and the script index all go over a block through this list.
inline constexpr std::array<BlockField, 8> blockFields = {{
    {"id", &ScriptBlock::id, nullptr, 0},
    {"number", &ScriptBlock::number, nullptr, 1},
    {"videoRussian", nullptr, &ScriptBlock::videoRussian, 2},
    {"videoEnglish", nullptr, &ScriptBlock::videoEnglish, 3},
    {"russian", &ScriptBlock::russian, nullptr, 4},
    {"english", &ScriptBlock::english, nullptr, 5},
    {"voiceStatus", nullptr, &ScriptBlock::voiceStatus, 6},
    {"voiceNote", nullptr, &ScriptBlock::voiceNote, 8},
}};

// Whether two blocks hold the same bytes in every field, which canonical equality does not ask.
bool sameBytes(const ScriptBlock& a, const ScriptBlock& b);

using Timestamp = std::chrono::system_clock::time_point;

// One recording.
struct Take {
    Uuid id;
    std::string blockID;
    std::string fileName;
    Timestamp createdAt;
    bool selected = false;

    friend bool operator==(const Take& a, const Take& b);
};

// The project's take list, in file order.
struct Manifest {
    std::vector<Take> takes;
};

} // namespace qb

// Hashes agree with equality: texts hash by their canonical form.
template <> struct std::hash<qb::VoiceSegment> {
    std::size_t operator()(const qb::VoiceSegment& segment) const;
};
template <> struct std::hash<qb::ScriptBlock> {
    std::size_t operator()(const qb::ScriptBlock& block) const;
};
template <> struct std::hash<qb::Take> {
    std::size_t operator()(const qb::Take& take) const;
};
