/*
 * Turns a script block into its voice lines, canonical keys and any marker problem, then answers
 * from that result. The factory does all the parsing; the two readers only pick from what it
 * stored.
 */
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
    if (!made.marked) {
        // Swapping with a temporary gives the text's buffer back at once, where clear() would
        // usually keep its capacity.
        std::string().swap(made.lines.front().text);
    } else {
        made.fromRussian = block.linesFromRussian();
        for (VoiceSegment& line :
            VoiceSegment::parse(made.fromRussian ? block.english : block.russian, block.id, block.number)) {
            made.otherSide.push_back(std::move(line.text));
        }
    }
    return made;
}

// The views point into this object's own strings, so they must not outlive it or a change to its
// lines.
std::vector<std::string_view> BlockLines::shownTexts(bool english) const
{
    std::vector<std::string_view> texts;
    if (!marked) {
        return texts;
    }
    // With fromRussian false, english true differs and takes the lines' own texts, while english
    // false matches and takes otherSide.
    if (english == fromRussian) {
        texts.assign(otherSide.begin(), otherSide.end());
    } else {
        for (const VoiceSegment& line : lines) {
            texts.push_back(line.text);
        }
    }
    return texts;
}

std::optional<std::string> BlockLines::issue() const
{
    if (!problem) {
        return std::nullopt;
    }
    return ScriptBlock::markerProblemMessage(*problem);
}

} // namespace qb
