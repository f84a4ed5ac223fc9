#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Models.h"

namespace qb {

// Whether a script passed the whole-script check (ScriptBlock::validate), which lets no markup problem through.
enum class ScriptCheck { notChecked, passed };

// What a block's markup makes of it: its lines, its problem, and the canonical keys the status rules look up.
// Worked out once when the script changes, not on every question.
struct BlockLines {
    std::vector<VoiceSegment> lines; // never empty
    std::vector<std::string> lineKeys; // the lines' ids, canonical
    std::string idKey; // the block's id, canonical
    bool marked = false;
    std::optional<MarkerProblem> problem;
    // The numbers a take index files the line keys and the id key under, when one has numbered them.
    std::vector<std::uint32_t> lineNumbers;
    std::uint32_t idNumber = 0;

    // A block of a script that passed the check has no problem, which is then not looked for again.
    static BlockLines of(const ScriptBlock& block, ScriptCheck check = ScriptCheck::notChecked);
    // The problem's message in the current language.
    std::optional<std::string> issue() const;
};

} // namespace qb
