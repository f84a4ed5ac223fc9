#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Models.h"

namespace qb {

// Whether a script passed the whole-script check (ScriptBlock::validate), which lets no markup problem through.
enum class ScriptCheck { notChecked, passed };

// What a block's markup makes of it: its lines, its problem, and the canonical keys the status rules look up.
// Worked out once when the script changes, not on every question.
struct BlockLines {
    // Never empty. An unmarked block's one line keeps no text: its cells show the block's own texts, and a copy of
    // every block's whole text would be most of what this holds.
    std::vector<VoiceSegment> lines;
    std::vector<std::string> lineKeys; // the lines' ids, canonical
    std::string idKey; // the block's id, canonical
    bool marked = false;
    std::optional<MarkerProblem> problem;
    // A marked block's script texts as its cells show them, line by line: the lines' own texts on the side they are
    // read from (English, or Russian when the English is blank), and the other side split by its own markers.
    bool fromRussian = false;
    std::vector<std::string> otherSide;
    // The numbers a take index files the line keys and the id key under, when one has numbered them.
    std::vector<std::uint32_t> lineNumbers;
    std::uint32_t idNumber = 0;

    // A block of a script that passed the check has no problem, which is then not looked for again.
    static BlockLines of(const ScriptBlock& block, ScriptCheck check = ScriptCheck::notChecked);
    // The texts a marked block's English or Russian cell shows, one a line; nothing for an unmarked block, whose
    // cells show their whole text.
    std::vector<std::string_view> shownTexts(bool english) const;
    // The problem's message in the current language.
    std::optional<std::string> issue() const;
};

} // namespace qb
