#include "ui/StatusText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "controller/Booth.h"
#include "platform/Text.h"
#include "ui/Theme.h"

namespace qb::ui {

QString statusTitle(const BlockStatus& status, const Strings& s)
{
    switch (status.kind()) {
    case BlockStatus::Case::imported:
        return QString::fromStdString(status.importedText());
    case BlockStatus::Case::markerError:
        return QString::fromUtf8(s.statusMarkerError.view());
    case BlockStatus::Case::recording:
        return QString::fromUtf8(s.statusRecording.view());
    case BlockStatus::Case::approved:
        return QString::fromUtf8(s.statusApproved.view());
    case BlockStatus::Case::inProgress:
        return QString::fromUtf8(s.statusInProgress.view());
    case BlockStatus::Case::hasTakes:
        return QString::fromUtf8(s.statusHasTakes.view());
    case BlockStatus::Case::notRecorded:
        break;
    }
    return QString::fromUtf8(s.statusNotRecorded.view());
}

StatusColour statusColour(const BlockStatus& status)
{
    switch (status.kind()) {
    case BlockStatus::Case::approved:
        return StatusColour::green;
    case BlockStatus::Case::inProgress:
    case BlockStatus::Case::hasTakes:
        return StatusColour::orange;
    case BlockStatus::Case::markerError:
    case BlockStatus::Case::recording:
    case BlockStatus::Case::notRecorded:
        return StatusColour::red;
    case BlockStatus::Case::imported:
        break;
    }
    static constexpr std::array<std::pair<std::string_view, StatusColour>, 10> words {{
        {"Утверждено", StatusColour::green},
        {"Озвучено", StatusColour::green},
        {"Есть дубли", StatusColour::orange},
        {"Проверить и обрезать", StatusColour::orange},
        {"В работе", StatusColour::orange},
        {"Запись", StatusColour::red},
        {"Нужно записать", StatusColour::red},
        {"Нужно перезаписать", StatusColour::red},
        {"Не записано", StatusColour::red},
        {"Ошибка разметки", StatusColour::red},
    }};
    for (const auto& [word, colour] : words) {
        if (text::canonicallyEqual(status.importedText(), word)) {
            return colour;
        }
    }
    return StatusColour::secondary;
}

QColor colourOf(StatusColour colour)
{
    switch (colour) {
    case StatusColour::green:
        return theme::green();
    case StatusColour::orange:
        return theme::orange();
    case StatusColour::red:
        return theme::red();
    case StatusColour::secondary:
        break;
    }
    return theme::secondary();
}

bool needsRecording(const BlockStatus& status)
{
    return status == BlockStatus::notRecorded || status == BlockStatus::imported("Нужно записать")
        || status == BlockStatus::imported("Нужно перезаписать");
}

bool countsAsVoiced(const BlockStatus& status)
{
    return status == BlockStatus::approved || status == BlockStatus::imported("Озвучено");
}

void TakeIndex::rebuild(const std::vector<Take>& takes)
{
    takes_ = takes;
    positions_.clear();
    for (std::size_t i = 0; i < takes_.size(); ++i) {
        positions_[text::canonicalKey(takes_[i].blockID)].push_back(i);
    }
}

std::vector<Take> TakeIndex::takesOf(const ScriptBlock& block) const
{
    std::vector<std::string> keys {text::canonicalKey(block.id)};
    for (const VoiceSegment& segment : block.voiceSegments()) {
        std::string key = text::canonicalKey(segment.id);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(std::move(key));
        }
    }
    std::vector<std::size_t> found;
    for (const std::string& key : keys) {
        if (const auto bucket = positions_.find(key); bucket != positions_.end()) {
            found.insert(found.end(), bucket->second.begin(), bucket->second.end());
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<Take> result;
    result.reserve(found.size());
    for (const std::size_t i : found) {
        result.push_back(takes_[i]);
    }
    return result;
}

long long voicedCount(const Booth& booth, const TakeIndex& index)
{
    long long count = 0;
    const bool recording = booth.audio().recording();
    for (const ScriptBlock& block : booth.blocks()) {
        if (countsAsVoiced(blockStatus(block, index.takesOf(block), booth.selectedRecordingID(), recording))) {
            ++count;
        }
    }
    return count;
}

} // namespace qb::ui
