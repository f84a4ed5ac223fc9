#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controller/BlockLines.h"
#include "controller/TakeIndex.h"
#include "model/Models.h"

namespace qb {

// What the script's blocks make of their markup, worked out when the blocks change: each block's lines and
// problem, where each block id and line id stands, and a revision per block that changes only when the block
// does. A block left as it was keeps what was worked out for it.
class ScriptIndex final {
public:
    // `before` is the script the index was made for, `after` the one it is made for now; the lines of new blocks
    // are numbered by `takes`, which answers for the index from now on and must outlive it. Answers whether every
    // block kept its position, so that only the blocks in `renewed()` differ. `check` tells what `after` passed.
    bool update(const std::vector<ScriptBlock>& before, const std::vector<ScriptBlock>& after, TakeIndex& takes,
        ScriptCheck check = ScriptCheck::notChecked);
    // The positions of the blocks the last update worked out anew.
    const std::vector<std::size_t>& renewed() const { return renewed_; }

    const BlockLines& lines(std::size_t position) const { return blocks_[position].lines; }
    std::uint64_t revision(std::size_t position) const { return blocks_[position].revision; }
    // The first block with the id, and the block holding the line, under canonical equivalence.
    std::optional<std::size_t> blockPosition(std::string_view id) const;
    std::optional<std::size_t> lineBlockPosition(std::string_view lineID) const;
    // Every block whose status the takes filed under the number (`TakeIndex::numberOf`) count for: those holding
    // it as a line or as their own id.
    std::span<const std::uint32_t> blocksCounting(std::uint32_t number) const;

    // Where the index answers otherwise than a plain scan of `blocks` (each block's lines and markers, the first
    // block of each id and line, the blocks each id counts for); empty when it answers alike.
    std::string differenceFromScan(const std::vector<ScriptBlock>& blocks) const;

private:
    struct Block {
        BlockLines lines;
        std::uint64_t revision = 0;
    };
    static constexpr std::uint32_t nowhere = UINT32_MAX;
    std::optional<std::size_t> positionOf(const std::vector<std::uint32_t>& positions, std::string_view id) const;
    void fileCountingBlocks(std::size_t numberCount);

    std::vector<Block> blocks_;
    // Block and line positions by the number the take index gave the id's canonical key: the keys are hashed once,
    // by the take index, rather than once more here.
    const TakeIndex* numbers_ = nullptr;
    std::vector<std::uint32_t> blockPositions_;
    std::vector<std::uint32_t> linePositions_;
    // blocksCounting(n) is counting_[countingStarts_[n] .. countingStarts_[n + 1]).
    std::vector<std::uint32_t> countingStarts_;
    std::vector<std::uint32_t> counting_;
    std::vector<std::size_t> renewed_;
    std::uint64_t nextRevision_ = 1;
};

} // namespace qb
