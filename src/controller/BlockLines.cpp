#include "controller/BlockLines.h"

#include <QtGlobal>

#include "platform/Text.h"

namespace qb {

BlockLines BlockLines::of(const ScriptBlock& block, ScriptCheck check)
{
    BlockLines made;
    Q_ASSERT(check == ScriptCheck::notChecked || !block.voiceMarkerProblem());
    if (check == ScriptCheck::notChecked) {
        made.problem = block.voiceMarkerProblem();
    }
    made.lines = block.voiceSegments();
    made.lineKeys.reserve(made.lines.size());
    for (const VoiceSegment& line : made.lines) {
        made.lineKeys.push_back(text::canonicalKey(line.id));
    }
    made.idKey = text::canonicalKey(block.id);
    made.marked = isMarkedLineID(made.lines.front().id);
    return made;
}

std::optional<std::string> BlockLines::issue() const
{
    if (!problem) {
        return std::nullopt;
    }
    return ScriptBlock::markerProblemMessage(*problem);
}

} // namespace qb
