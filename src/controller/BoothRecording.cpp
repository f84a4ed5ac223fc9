#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "controller/BlockStatus.h"
#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "storage/ProjectFolder.h"

namespace qb {

void Booth::startRecording(const ProjectStore& store, const Take& take)
{
    // This runs from the event loop: a failing permission service must neither escape nor leave `busy` set.
    try {
        switch (microphone().status()) {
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
        report(error);
        setBusy(false);
        return;
    }
    beginTake(store, take);
}

void Booth::askForMicrophone(const ProjectStore& store, const Take& take)
{
    // The answer may come on any thread, and a careless implementation might give it twice: only the first one
    // counts, and it goes on on the main thread. `busy` stays set until then.
    auto answered = std::make_shared<std::atomic_bool>(false);
    microphone().request([booth = QPointer<Booth>(this), store, take, answered](bool granted) {
        if (answered->exchange(true)) {
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [booth, store, take, granted] {
                if (!booth) {
                    return;
                }
                if (granted) {
                    booth->beginTake(store, take);
                } else {
                    booth->refuseMicrophone();
                }
            },
            Qt::QueuedConnection);
    });
}

void Booth::refuseMicrophone()
{
    setMessage(currentStrings().allowMicrophone.str());
    setBusy(false);
}

void Booth::beginTake(const ProjectStore& store, const Take& take)
{
    try {
        store.begin(take);
        // Published before the recorder starts: from here on the take can only be saved or cancelled.
        setPendingTake(take);
        audio_->start(store.audioURL(take));
        setMessage(currentStrings().recordingInProgress.str());
    } catch (const std::exception& error) {
        report(error);
    }
    setBusy(false);
}

void Booth::record(std::string_view blockID)
{
    const std::optional<std::size_t> position = script_.blockPosition(blockID);
    if (!position) {
        return;
    }
    const BlockLines& lines = script_.lines(*position);
    std::size_t next = 0;
    while (next < lines.lines.size() && takeIndex_.hasSelectedTakeNumber(lines.lineNumbers[next])) {
        ++next;
    }
    // Copied: the line's id lives in the script, which an observer of the selection may replace.
    const std::string lineID = lines.lines[next < lines.lines.size() ? next : 0].id;
    record(blockID, lineID);
}

void Booth::record(std::string_view blockID, std::string_view lineID)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked()) {
        return;
    }
    const std::optional<std::size_t> position = script_.blockPosition(blockID);
    if (!position) {
        return;
    }
    const BlockLines& lines = script_.lines(*position);
    const auto line = std::find_if(lines.lines.begin(), lines.lines.end(),
        [&](const VoiceSegment& segment) { return text::canonicallyEqual(segment.id, lineID); });
    if (lines.problem || line == lines.lines.end() || !store_) {
        return;
    }

    // The take is made before anything is published: the arguments and the line may belong to state that an
    // observer replaces.
    Take take;
    take.id = Uuid::random();
    take.blockID = line->id;
    take.fileName = projectFolder::takeFileName(take.id);
    // Whole seconds, as the manifest keeps them: the listed take stays equal to the one a reload gives.
    take.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // The first take of a line becomes its best take; so does any take of a line none of whose takes is marked.
    take.selected
        = !takeIndex_.hasSelectedTakeNumber(lines.lineNumbers[static_cast<std::size_t>(line - lines.lines.begin())]);
    setSelectedRecordingID(take.blockID);
    setBusy(true);

    // The start runs after this call has returned; the queued call is dropped if the controller has gone.
    QMetaObject::invokeMethod(
        this, [this, store = *store_, take] { startRecording(store, take); }, Qt::QueuedConnection);
}

void Booth::stopRecording()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Stopping first closes the file the recorder was writing, so it is complete before it is looked at.
    audio_->stopRecording();
    if (!pendingTake_ || !store_) {
        return;
    }
    try {
        const Take take = *pendingTake_;
        if (!platform::itemExists(store_->audioURL(take), platform::FinalLink::follow)) {
            throw BoothError(currentStrings().audioNotCreated.str());
        }
        std::vector<Take> saved = store_->complete(take, takes_);
        // Published together, after the manifest was written: never listed and pending at once.
        setTakes(std::move(saved), {TakeChange::appended, {}, 0});
        setPendingTake(std::nullopt);
        setMessage(currentStrings().takeSaved.str());
    } catch (const std::exception& error) {
        report(error);
    }
}

void Booth::cancelRecording()
{
    Q_ASSERT(QThread::currentThread() == thread());
    audio_->stopRecording();
    if (!pendingTake_ || !store_) {
        return;
    }
    try {
        store_->cancel(*pendingTake_);
    } catch (const std::exception& error) {
        report(error);
        return;
    }
    setPendingTake(std::nullopt);
    setMessage(currentStrings().recordingCancelled.str());
}

} // namespace qb
