#pragma once

#include <array>
#include <string_view>

namespace qb {

// The colour family a status is shown in; the window picks the shade.
enum class StatusColour { green, orange, red, secondary };

// What the action area of an imported block offers instead of the record button.
enum class ImportedAction { record, onTimeline, checkInPremiere };

// One word a script's voice status column may hold, and what it means to the program.
struct VoiceStatusWord {
    std::string_view word;
    StatusColour colour;
    bool countsAsVoiced; // in the header's progress
    bool needsRecording; // the block's texts are tinted as still to be recorded
    ImportedAction action;
};

// Every voice status word the program knows. Any other text is shown as it is, in the secondary colour, and
// means nothing.
inline constexpr std::array<VoiceStatusWord, 10> voiceStatusWords {{
    {"Утверждено", StatusColour::green, false, false, ImportedAction::record},
    {"Озвучено", StatusColour::green, true, false, ImportedAction::onTimeline},
    {"Есть дубли", StatusColour::orange, false, false, ImportedAction::record},
    {"Проверить и обрезать", StatusColour::orange, false, false, ImportedAction::checkInPremiere},
    {"В работе", StatusColour::orange, false, false, ImportedAction::record},
    {"Запись", StatusColour::red, false, false, ImportedAction::record},
    {"Нужно записать", StatusColour::red, false, true, ImportedAction::record},
    {"Нужно перезаписать", StatusColour::red, false, true, ImportedAction::record},
    {"Не записано", StatusColour::red, false, false, ImportedAction::record},
    {"Ошибка разметки", StatusColour::red, false, false, ImportedAction::record},
}};

// The entry for an imported voice status: the word canonically equal to `text` (case-sensitive, untrimmed), or
// nothing for any other text.
const VoiceStatusWord* findVoiceStatusWord(std::string_view text);

} // namespace qb
