/*
 * Stores the controller's published values and brings everything derived from them up to date
 * before anyone is told. A setter assigns its value, sets a flag in change_, lets the take or
 * script index follow, recounts the voiced blocks concerned and lists the rows to redraw. The
 * order matters: a block's status is worked out from the indexes, so these must be current before
 * a recount. Changes pile up in change_ while actions_ is above zero, and the end of the outermost
 * Action passes them to announce() as one.
 */
#include "controller/BoothState.h"

#include <QtGlobal>

#include <utility>

#include "audio/AudioController.h"
#include "localization/AppLanguage.h"
#include "platform/CheckedCaches.h"
#include "platform/Text.h"

namespace qb {

BoothState::Action::Action(BoothState& state)
    : state_(state)
{
    // Only the outermost action notes the count; a nested one would overwrite the starting value
    // and hide what changed before it.
    if (state_.actions_++ == 0) {
        state_.voicedAtStart_ = state_.voicedCount_;
    }
}

BoothState::Action::~Action()
{
    // The depth is back at zero before endAction() runs, so an action opened by an observer counts
    // as outermost and makes its own announcement.
    if (--state_.actions_ == 0) {
        state_.endAction();
    }
}

BoothState::BoothState(std::string message, std::string projectName)
    : message_(std::move(message))
    , projectName_(std::move(projectName))
{
}

void BoothState::changed(BoothChange::Value value)
{
    // A change outside an action would never be announced.
    Q_ASSERT(actions_ > 0);
    change_.values |= value;
}

void BoothState::touchBlocks(std::span<const std::uint32_t> blocks, std::vector<std::uint32_t>& into)
{
    into.insert(into.end(), blocks.begin(), blocks.end());
}

void BoothState::endAction()
{
    QB_CHECK_CACHE("voiced count", voicedCount_, scannedVoicedCount());
    // Only the two ends are compared: a count going from 4 to 5 and back to 4 within one action is
    // not flagged.
    if (voicedCount_ != voicedAtStart_) {
        change_.values |= BoothChange::voicedCount;
    }
    // Looks at the value bits alone, so a setter that lists rows must call changed() too;
    // otherwise its rows would wait in change_ for a later action.
    if (change_.empty()) {
        return;
    }
    // Taken out first: an observer may start an action of its own, which gathers afresh.
    const BoothChange change = std::exchange(change_, BoothChange());
    announce(change);
}

std::optional<ScriptBlock> BoothState::selectedBlock() const
{
    // The selection is matched under canonical equivalence, so the block it matched must be found the same way.
    const std::optional<std::size_t> position = script_.blockPosition(selectedBlockID_);
    if (!position) {
        return std::nullopt;
    }
    return blocks_[*position];
}

bool BoothState::recording() const
{
    return audio().recording();
}

const std::optional<Uuid>& BoothState::playingID() const
{
    return audio().playingID();
}

BlockStatus BoothState::status(std::size_t position) const
{
    return blockStatus(blocks_[position], script_.lines(position), takeIndex_, selectedRecordingKey_, recording());
}

bool BoothState::isRecording(std::string_view lineID) const
{
    return recording() && text::canonicallyEqual(selectedRecordingID_, lineID);
}

std::optional<Take> BoothState::selectedTake(std::string_view lineID) const
{
    return takeIndex_.selectedTake(takes_, lineID);
}

std::vector<Take> BoothState::takes(std::string_view lineID) const
{
    return takeIndex_.takesFor(takes_, lineID);
}

void BoothState::report(const std::exception& error)
{
    setMessage(currentStrings().error(error.what()));
}

void BoothState::setBlocks(std::vector<ScriptBlock> value)
{
    // Needs the old and the new blocks side by side, hence before the move.
    const bool kept = script_.update(blocks_, value, takeIndex_);
    blocks_ = std::move(value);
    changed(BoothChange::blocks);
    if (kept) {
        // voiced_ is not resized on this path: its entries must still match the blocks by
        // position, and only the renewed ones are worked out again.
        recountVoicedRenewed();
        for (const std::size_t position : script_.renewed()) {
            change_.remeasured.push_back(static_cast<std::uint32_t>(position));
        }
    } else {
        recountVoiced();
        change_.newScript = true;
    }
}

void BoothState::setTakes(std::vector<Take> value, const TakeChange& change)
{
    // The old list goes here while change.lineID is read afterwards, so that view must not point
    // into a take of the old list.
    takes_ = std::move(value);
    followTakes(change);
}

void BoothState::appendTake(Take take)
{
    takes_.push_back(std::move(take));
    followTakes({TakeChange::appended, {}, 0});
}

void BoothState::flipMarks(std::string_view lineID, std::span<const std::size_t> flipped)
{
    // Each listed position turns over once: with take 2 marked and take 5 not, {2, 5} moves the
    // mark from 2 to 5. A position listed twice would end as it began.
    for (const std::size_t position : flipped) {
        takes_[position].selected = !takes_[position].selected;
    }
    followTakes({TakeChange::marked, lineID, 0});
}

void BoothState::followTakes(const TakeChange& change)
{
    changed(BoothChange::takes);
    // The line the change was confined to: the rows of its blocks show other takes; nothing when the list changed
    // as a whole.
    std::optional<std::string_view> line;
    switch (change.kind) {
    case TakeChange::appended:
        takeIndex_.appended(takes_);
        line = takes_.back().blockID;
        break;
    case TakeChange::marked:
        takeIndex_.marksChanged(takes_, change.lineID);
        line = change.lineID;
        break;
    case TakeChange::removed:
        takeIndex_.removed(takes_, change.position, change.lineID);
        line = change.lineID;
        break;
    case TakeChange::replaced:
        // Rebuilt rather than made anew: the blocks' lines keep the numbers it gave them.
        takeIndex_.rebuild(takes_);
        break;
    }
    // Runs after the index has followed, because both finding the line's blocks and their status
    // read it.
    if (line) {
        recountVoiced(*line);
        touchBlocks(blocksShowingLine(*line), change_.remeasured);
    } else {
        recountVoiced();
        change_.everyRow = true;
    }
}

void BoothState::setProject(std::vector<ScriptBlock> blocks, std::vector<Take> takes)
{
    // Takes and their index come first, since the script update is given that index; the recount
    // waits until the blocks are stored as well.
    takes_ = std::move(takes);
    takeIndex_.rebuild(takes_);
    script_.update(blocks_, blocks, takeIndex_, ScriptCheck::passed);
    blocks_ = std::move(blocks);
    recountVoiced();
    changed(BoothChange::blocks);
    changed(BoothChange::takes);
    // Another project: shown afresh, even where a block equals the one shown at its place.
    change_.newScript = true;
}

std::span<const std::uint32_t> BoothState::blocksShowingLine(std::string_view lineID) const
{
    // Two steps: the take index turns the id into a number, the script index turns the number into
    // block positions. The span is a view, not to be kept across a script update.
    const std::optional<std::uint32_t> number = takeIndex_.numberOf(lineID);
    return number ? script_.blocksCounting(*number) : std::span<const std::uint32_t>();
}

std::span<const std::uint32_t> BoothState::blocksShowingTake(const Uuid& takeID) const
{
    const std::optional<std::size_t> position = takeIndex_.position(takeID);
    return position ? blocksShowingLine(takes_[*position].blockID) : std::span<const std::uint32_t>();
}

void BoothState::setSelectedBlockID(std::string value)
{
    selectedBlockID_ = std::move(value);
    changed(BoothChange::selectedBlock);
}

void BoothState::setSelectedRecordingID(std::string value)
{
    const std::string before = std::exchange(selectedRecordingID_, std::move(value));
    // Renewed before the recounts, which compare lines by this key. With the recorder running and
    // the selection going from line A to line B, A's blocks lose the recording status and B's gain
    // it.
    selectedRecordingKey_ = text::canonicalKey(selectedRecordingID_);
    changed(BoothChange::selectedLine);
    // The line's tint and border, and while the recorder runs the status of its blocks, leave the rows of the line it
    // was and come to those of the line it is.
    recountVoiced(before);
    recountVoiced(selectedRecordingID_);
    touchBlocks(blocksShowingLine(before), change_.restyled);
    touchBlocks(blocksShowingLine(selectedRecordingID_), change_.restyled);
}

void BoothState::recorderChanged()
{
    changed(BoothChange::recorder);
    change_.everyRow = true;
    // The status of the line being recorded changes, and with it what its blocks' rows say.
    recountVoiced(selectedRecordingID_);
    touchBlocks(blocksShowingLine(selectedRecordingID_), change_.restyled);
}

void BoothState::playbackChanged()
{
    changed(BoothChange::playback);
    // Announced on every assignment: one that stops nothing changes no row.
    if (playingID() == playingRows_) {
        return;
    }
    if (playingRows_) {
        touchBlocks(blocksShowingTake(*playingRows_), change_.restyled);
    }
    playingRows_ = playingID();
    if (playingRows_) {
        touchBlocks(blocksShowingTake(*playingRows_), change_.restyled);
    }
}

void BoothState::recountVoiced()
{
    // Clearing flags and count together keeps the rule that voicedCount_ equals the number of true
    // entries, on which the step for a single block builds.
    voiced_.assign(blocks_.size(), false);
    voicedCount_ = 0;
    for (std::size_t position = 0; position < blocks_.size(); ++position) {
        recountVoiced(position);
    }
}

void BoothState::recountVoicedRenewed()
{
    for (const std::size_t position : script_.renewed()) {
        recountVoiced(position);
    }
}

void BoothState::recountVoiced(std::string_view lineID)
{
    for (const std::uint32_t position : blocksShowingLine(lineID)) {
        recountVoiced(position);
    }
}

void BoothState::recountVoiced(std::size_t position)
{
    const bool voiced = countsAsVoiced(status(position));
    // The count moves by one only when the flag flips, so visiting a block twice does no harm.
    if (voiced_[position] != voiced) {
        voiced_[position] = voiced;
        voicedCount_ += voiced ? 1 : -1;
    }
}

long long BoothState::scannedVoicedCount() const
{
    // Index and lines are made anew from the plain lists, so a mistake in the kept ones shows up
    // as a difference.
    const TakeIndex takes(takes_);
    const bool recorderRuns = recording();
    long long voiced = 0;
    for (const ScriptBlock& block : blocks_) {
        voiced += countsAsVoiced(blockStatus(block, BlockLines::of(block), takes, selectedRecordingKey_, recorderRuns))
            ? 1
            : 0;
    }
    return voiced;
}

void BoothState::setMessage(std::string value)
{
    message_ = std::move(value);
    changed(BoothChange::message);
}

void BoothState::setBusy(bool value)
{
    busy_ = value;
    changed(BoothChange::busy);
    change_.everyRow = true;
}

void BoothState::setPendingTake(std::optional<Take> value)
{
    // locked() reads this and busy_: beginTake() sets the pending take before clearing busy_,
    // which leaves no unlocked moment between them.
    pendingTake_ = std::move(value);
    changed(BoothChange::pendingTake);
    change_.everyRow = true;
}

void BoothState::setProjectName(std::string value)
{
    projectName_ = std::move(value);
    changed(BoothChange::projectName);
}

} // namespace qb
