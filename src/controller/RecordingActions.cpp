#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "audio/AudioController.h"
#include "controller/RecordingActions.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"
#include "platform/Text.h"
#include "platform/audio/WavCheck.h"
#include "storage/ProjectFolder.h"

namespace qb {

RecordingActions::RecordingActions(RecordingState state, const std::optional<ProjectStore>& store,
    AudioController& audio, platform::MicrophonePermission& microphone)
    : changes_(state)
    , state_(changes_.state())
    , store_(store)
    , audio_(audio)
    , microphone_(microphone)
{
}

void RecordingActions::startRecording(const ProjectStore& store, const Take& take)
{
    const BoothState::Action action = changes_.action();
    // This runs from the event loop: a failing permission service must neither escape nor leave `busy` set.
    try {
        switch (microphone_.status()) {
        case platform::MicrophonePermission::Status::authorized:
            break;
        case platform::MicrophonePermission::Status::notDetermined:
            askForMicrophone(store, take);
            return;
        default:
            refuseMicrophone();
            return;
        }
    } catch (const std::exception& error) {
        changes_.report(error);
        changes_.setBusy(false);
        return;
    }
    beginTake(store, take);
}

void RecordingActions::askForMicrophone(const ProjectStore& store, const Take& take)
{
    // The answer may come on any thread, and a careless implementation might give it twice: only the first one
    // counts, and it goes on on the main thread. `busy` stays set until then.
    // The answer is queued to these actions' own object, and dropped once they have gone with the controller.
    auto answered = std::make_shared<std::atomic_bool>(false);
    microphone_.request(
        [context = QPointer<QObject>(&mainThread_), actions = this, store, take, answered](bool granted) {
            if (answered->exchange(true)) {
                return;
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [context, actions, store, take, granted] {
                    if (!context) {
                        return;
                    }
                    const BoothState::Action action = actions->changes_.action();
                    if (granted) {
                        actions->beginTake(store, take);
                    } else {
                        actions->refuseMicrophone();
                    }
                },
                Qt::QueuedConnection);
        });
}

void RecordingActions::refuseMicrophone()
{
    changes_.setMessage(currentStrings().allowMicrophone.str());
    changes_.setBusy(false);
}

void RecordingActions::beginTake(const ProjectStore& store, const Take& take)
{
    try {
        store.begin(take);
        // Published before the recorder starts: from here on the take can only be saved or cancelled.
        changes_.setPendingTake(take);
        audio_.start(store.audioURL(take));
        changes_.setMessage(currentStrings().recordingInProgress.str());
    } catch (const std::exception& error) {
        changes_.report(error);
    }
    changes_.setBusy(false);
}

void RecordingActions::record(std::string_view blockID)
{
    const std::optional<std::size_t> position = state_.script().blockPosition(blockID);
    if (!position) {
        return;
    }
    const BlockLines& lines = state_.script().lines(*position);
    std::size_t next = 0;
    while (next < lines.lines.size() && state_.takeIndex().hasSelectedTakeNumber(lines.lineNumbers[next])) {
        ++next;
    }
    record(blockID, lines.lines[next < lines.lines.size() ? next : 0].id);
}

void RecordingActions::record(std::string_view blockID, std::string_view lineID)
{
    Q_ASSERT(QThread::currentThread() == mainThread_.thread());
    if (state_.locked()) {
        return;
    }
    const std::optional<std::size_t> position = state_.script().blockPosition(blockID);
    if (!position) {
        return;
    }
    const BlockLines& lines = state_.script().lines(*position);
    const auto line = std::find_if(lines.lines.begin(), lines.lines.end(),
        [&](const VoiceSegment& segment) { return text::canonicallyEqual(segment.id, lineID); });
    if (lines.problem || line == lines.lines.end() || !store_) {
        return;
    }

    Take take;
    take.id = Uuid::random();
    take.blockID = line->id;
    take.fileName = projectFolder::takeFileName(take.id);
    // Whole seconds, as the manifest keeps them: the listed take stays equal to the one a reload gives.
    take.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // The first take of a line becomes its best take; so does any take of a line none of whose takes is marked.
    take.selected = !state_.takeIndex().hasSelectedTakeNumber(
        lines.lineNumbers[static_cast<std::size_t>(line - lines.lines.begin())]);
    changes_.setSelectedRecordingID(take.blockID);
    changes_.setBusy(true);

    // The start runs after this call has returned; the queued call is dropped if these actions have gone with the
    // controller.
    QMetaObject::invokeMethod(
        &mainThread_, [this, store = *store_, take] { startRecording(store, take); }, Qt::QueuedConnection);
}

void RecordingActions::stopRecording()
{
    Q_ASSERT(QThread::currentThread() == mainThread_.thread());
    // Stopping first closes the file the recorder was writing, so it is complete before it is looked at.
    audio_.stopRecording();
    if (!state_.pendingTake() || !store_) {
        return;
    }
    try {
        const Take& take = *state_.pendingTake();
        // A take is its audio: a file without a frame, or whose name shows none of it, is no take, however the
        // recording ended.
        if (!platform::headerClaimsFrames(store_->audioURL(take))) {
            throw BoothError(currentStrings().audioNotCreated.str());
        }
        // Joins the list once the manifest holding it is written: never listed and pending at once.
        if (store_->complete(take, state_.takes())) {
            changes_.appendTake(take);
        }
        changes_.setPendingTake(std::nullopt);
        changes_.setMessage(currentStrings().takeSaved.str());
    } catch (const std::exception& error) {
        changes_.report(error);
    }
}

void RecordingActions::cancelRecording()
{
    Q_ASSERT(QThread::currentThread() == mainThread_.thread());
    audio_.stopRecording();
    if (!state_.pendingTake() || !store_) {
        return;
    }
    try {
        store_->cancel(*state_.pendingTake());
    } catch (const std::exception& error) {
        changes_.report(error);
        return;
    }
    changes_.setPendingTake(std::nullopt);
    changes_.setMessage(currentStrings().recordingCancelled.str());
}

} // namespace qb
