#pragma once

#include <cstdint>
#include <vector>

namespace qb {

// What one action of the controller changed, announced once at its end, after all of it is stored: the published
// values it assigned (also to an equal value), and the blocks whose rows must be drawn or measured again. Blocks
// are positions in the script as it stands at the announcement; a block may be named more than once.
struct BoothChange {
    enum Value : std::uint32_t {
        blocks = 1U << 0U,
        takes = 1U << 1U,
        selectedBlock = 1U << 2U,
        selectedLine = 1U << 3U,
        message = 1U << 4U,
        busy = 1U << 5U,
        pendingTake = 1U << 6U,
        projectName = 1U << 7U,
        voicedCount = 1U << 8U, // the count differs from the one the action began with
        recorder = 1U << 9U, // the audio object's recording flag
        playback = 1U << 10U, // the audio object's playing take
    };

    std::uint32_t values = 0;
    // Another script: every row is made afresh.
    bool newScript = false;
    // Any row may look otherwise (the lock, the recorder, another take list); the rows' heights stay.
    bool everyRow = false;
    // Blocks whose rows show something else (their texts, lines or takes), so their heights may differ.
    std::vector<std::uint32_t> remeasured;
    // Blocks whose rows only look otherwise, their heights as they were: the selected line, the take playing or the
    // recorder left or came to them.
    std::vector<std::uint32_t> restyled;

    bool has(Value value) const { return (values & value) != 0; }
    bool empty() const { return values == 0; }
};

} // namespace qb
