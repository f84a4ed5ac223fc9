#include "controller/Booth.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"
#include "platform/FileSystem.h"

namespace qb {

void Booth::stopRecording()
{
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
        setTakes(std::move(saved));
        setPendingTake(std::nullopt);
        setMessage(currentStrings().takeSaved.str());
    } catch (const std::exception& error) {
        report(error);
    }
}

} // namespace qb
