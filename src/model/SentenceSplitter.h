#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Models.h"

namespace qb {

// Rewrites a block as one marked line per sentence. Pure: nothing is kept between calls.
class SentenceSplitter final {
public:
    SentenceSplitter() = delete;

    // The sentences of a text, trimmed, in order; a blank text has none.
    static std::vector<std::string> sentences(std::string_view text);

    // `count` (at least 1) new labels whose line ids are neither among `existingSegmentIDs` nor repeated.
    static std::vector<std::string> makeMarkers(
        const ScriptBlock& block, long long count, const std::vector<std::string_view>& existingSegmentIDs);

    // The block with both texts rewritten sentence by sentence; throws a BoothError when the block has
    // fewer than two sentences or its two texts have different numbers of them.
    static ScriptBlock split(const ScriptBlock& block, const std::vector<std::string_view>& existingSegmentIDs);
};

} // namespace qb
