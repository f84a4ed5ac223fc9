// The voice markup of one block: its English text, then after the first NUL its Russian text. The lines, the
// block's markup check and the whole-script check must agree: a block with text whose markup has no problem
// is a valid script on its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "model/BoothError.h"
#include "model/Models.h"
#include "platform/Text.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parts = fuzz::fields(data, size, 2);
    ScriptBlock block;
    block.id = "b1";
    block.number = "1";
    block.english = std::string(parts[0]);
    block.russian = parts.size() > 1 ? std::string(parts[1]) : std::string();

    if (block.voiceSegments().empty()) {
        std::abort();
    }
    block.hasVoiceMarkers();
    const bool hasIssue = block.voiceMarkerIssue().has_value();
    const bool blank = text::isBlank(block.english) && text::isBlank(block.russian);
    try {
        ScriptBlock::validate({block});
    } catch (const BoothError&) {
        if (!hasIssue && !blank) {
            std::abort();
        }
    }
    return 0;
}
