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

namespace qb {

// The start of a recording after the call that accepted it has returned: permission, journal, recorder.
class TakeWorkflow final {
public:
    static void startRecording(Booth& booth, const ProjectStore& store, const Take& take)
    {
        // This runs from the event loop: a failing permission service must neither escape nor leave `busy` set.
        try {
            switch (booth.microphone().status()) {
            case platform::MicrophonePermission::Status::authorized:
                break;
            case platform::MicrophonePermission::Status::notDetermined:
                askForMicrophone(booth, store, take);
                return;
            default:
                refuseMicrophone(booth);
                return;
            }
        } catch (const std::exception& error) {
            booth.report(error);
            booth.setBusy(false);
            return;
        }
        beginTake(booth, store, take);
    }

private:
    static void askForMicrophone(Booth& booth, const ProjectStore& store, const Take& take)
    {
        // The answer may come on any thread, and a careless implementation might give it twice: only the first
        // one counts, and it goes on on the main thread. `busy` stays set until then.
        auto answered = std::make_shared<std::atomic_bool>(false);
        booth.microphone().request([booth = QPointer<Booth>(&booth), store, take, answered](bool granted) {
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
                        beginTake(*booth, store, take);
                    } else {
                        refuseMicrophone(*booth);
                    }
                },
                Qt::QueuedConnection);
        });
    }

    static void refuseMicrophone(Booth& booth)
    {
        booth.setMessage(currentStrings().allowMicrophone.str());
        booth.setBusy(false);
    }

    static void beginTake(Booth& booth, const ProjectStore& store, const Take& take)
    {
        try {
            store.begin(take);
            // Published before the recorder starts: from here on the take can only be saved or cancelled.
            booth.setPendingTake(take);
            booth.audio().start(store.audioURL(take));
            booth.setMessage(currentStrings().recordingInProgress.str());
        } catch (const std::exception& error) {
            booth.report(error);
        }
        booth.setBusy(false);
    }
};

void Booth::record(const ScriptBlock& block)
{
    const std::vector<VoiceSegment> lines = block.voiceSegments();
    const auto next = std::find_if(
        lines.begin(), lines.end(), [this](const VoiceSegment& line) { return !takeIndex_.hasSelectedTake(line.id); });
    record(block, next != lines.end() ? *next : lines.front());
}

void Booth::record(const ScriptBlock& block, const VoiceSegment& segment)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (locked() || block.voiceMarkerIssue()) {
        return;
    }
    if (!script_.blockPosition(block.id)) {
        return;
    }
    const std::vector<VoiceSegment> lines = block.voiceSegments();
    if (std::find(lines.begin(), lines.end(), segment) == lines.end() || !store_) {
        return;
    }

    // The take is made before anything is published: `segment` may belong to a list that an observer replaces.
    Take take;
    take.id = Uuid::random();
    take.blockID = segment.id;
    take.fileName = take.id.text() + ".wav";
    // Whole seconds, as the manifest keeps them: the listed take stays equal to the one a reload gives.
    take.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // The first take of a line becomes its best take; so does any take of a line none of whose takes is marked.
    take.selected = !takeIndex_.hasSelectedTake(take.blockID);
    setSelectedRecordingID(take.blockID);
    setBusy(true);

    // The start runs after this call has returned; the queued call is dropped if the controller has gone.
    QMetaObject::invokeMethod(
        this, [this, store = *store_, take] { TakeWorkflow::startRecording(*this, store, take); },
        Qt::QueuedConnection);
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
