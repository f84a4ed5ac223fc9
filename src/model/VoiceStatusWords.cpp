/*
 * Finds a status text in the static voiceStatusWords table, returning a pointer into it or null.
 */
#include "model/VoiceStatusWords.h"

#include "platform/Text.h"

namespace qb {

const VoiceStatusWord* findVoiceStatusWord(std::string_view text)
{
    for (const VoiceStatusWord& entry : voiceStatusWords) {
        if (text::canonicallyEqual(text, entry.word)) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace qb
