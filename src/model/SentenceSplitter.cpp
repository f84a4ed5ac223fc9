/*
 * Splits a block's texts into sentences with ICU and writes them back with a fresh marker line
 * above each sentence. split strips the old markers through plainText, runs sentences on both
 * languages, checks that the counts agree, and gives both texts the same labels from makeMarkers.
 * sentences picks the break rules by the dominant script of the letters, with additional
 * abbreviations for Russian. Bad input ends in a BoothError, missing ICU break data in a
 * std::runtime_error.
 */
#include "model/SentenceSplitter.h"

#include <cstdint>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/filteredbrk.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include "localization/AppLanguage.h"
#include "platform/Text.h"
#include "platform/TextTable.h"

namespace qb {
namespace {

// Abbreviations that stand before a name or a number and so hardly ever end a Russian sentence; the
// locale's own list ("ул.", "проф.", ...) already covers the common ones.
constexpr std::string_view extraRussianAbbreviations[] = {"им.", "акад.", "доц.", "напр.", "рис.", "тов."};

// Short lines defeat statistical language detection, so the script of the letters decides.
icu::Locale dominantLocale(const icu::UnicodeString& text)
{
    std::size_t cyrillic = 0;
    std::size_t latin = 0;
    for (std::int32_t i = 0; i < text.length();) {
        // Indexes are UTF-16 units, so a character outside the basic plane advances `i` by 2.
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (!u_isalpha(c)) {
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        if (U_FAILURE(status)) {
            continue;
        }
        if (script == USCRIPT_CYRILLIC) {
            ++cyrillic;
        } else if (script == USCRIPT_LATIN) {
            ++latin;
        }
    }
    // A tie goes to English: "OK да" has two letters of each script. The "ss=standard" keyword
    // asks ICU to skip breaks after the locale's known abbreviations. A text with neither script,
    // such as digits alone, gets the root rules.
    if (cyrillic > latin) {
        return icu::Locale("ru@ss=standard");
    }
    if (latin > 0) {
        return icu::Locale("en@ss=standard");
    }
    return icu::Locale::getRoot();
}

std::unique_ptr<icu::BreakIterator> plainSentenceBreaks(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createSentenceInstance(locale, status));
    if (U_FAILURE(status) || !breaks) {
        throw std::runtime_error("Unicode sentence break data is not available");
    }
    return breaks;
}

// Any failure while building the Russian filter falls back to the plain iterator for `locale`,
// which still carries the "ss=standard" keyword, so only the extra abbreviations are lost.
std::unique_ptr<icu::BreakIterator> sentenceBreaks(const icu::Locale& locale)
{
    if (std::string_view(locale.getLanguage()) != "ru") {
        return plainSentenceBreaks(locale);
    }
    // The locale's own suppressions plus ours, wrapped around the unfiltered rules.
    const icu::Locale russian("ru");
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::FilteredBreakIteratorBuilder> builder(
        icu::FilteredBreakIteratorBuilder::createInstance(russian, status));
    if (U_FAILURE(status) || !builder) {
        return plainSentenceBreaks(locale);
    }
    for (const std::string_view abbreviation : extraRussianAbbreviations) {
        builder->suppressBreakAfter(
            icu::UnicodeString::fromUTF8(icu::StringPiece(abbreviation.data(), abbreviation.size())), status);
    }
    // One check after the loop is enough, because ICU calls do nothing once `status` holds a
    // failure.
    if (U_FAILURE(status)) {
        return plainSentenceBreaks(locale);
    }
    // The builder adopts the iterator it wraps, hence release(). `russian` has no "ss" keyword, so
    // the suppressions are not applied twice.
    std::unique_ptr<icu::BreakIterator> filtered(
        builder->wrapIteratorWithFilter(plainSentenceBreaks(russian).release(), status));
    if (U_FAILURE(status) || !filtered) {
        return plainSentenceBreaks(locale);
    }
    return filtered;
}

std::string markedText(const std::vector<std::string>& labels, const std::vector<std::string>& sentences)
{
    std::string out;
    // A blank language has no sentences, so pairs is 0 and its text becomes empty instead of a row
    // of markers without text.
    const std::size_t pairs = std::min(labels.size(), sentences.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        if (i > 0) {
            // The blank line between segments is for readers; parse trims it off again.
            out += "\n\n";
        }
        out += markerOpen;
        out += labels[i];
        out += "]\n";
        out += sentences[i];
    }
    return out;
}

// Turns any block id into a valid label stem. "Block 7/а" becomes "Block-7-" and, once the ends
// are trimmed of "-" and ".", "Block-7". An id with nothing left, such as one all in Cyrillic,
// gives "line".
std::string baseLabel(std::string_view id)
{
    std::string replaced;
    bool inRun = false;
    for (std::size_t i = 0; i < id.size();) {
        const auto byte = static_cast<unsigned char>(id[i]);
        if (byte < 0x80 && isLabelCharacter(byte)) {
            replaced += static_cast<char>(byte);
            inRun = false;
            ++i;
            continue;
        }
        // A run of other code points (or stray bytes) becomes one "-"; skip a whole UTF-8 sequence.
        U8_FWD_1(reinterpret_cast<const std::uint8_t*>(id.data()), i, id.size());
        // Only replaced characters collapse into one dash. A "-" already in the id is kept and
        // ends the run, so "a -b" becomes "a--b".
        if (!inRun) {
            replaced += '-';
            inRun = true;
        }
    }
    const std::size_t first = replaced.find_first_not_of("-.");
    if (first == std::string::npos) {
        return "line";
    }
    const std::size_t last = replaced.find_last_not_of("-.");
    return replaced.substr(first, last - first + 1);
}

} // namespace

std::vector<std::string> SentenceSplitter::sentences(std::string_view text)
{
    const std::string_view trimmed = text::trimWhitespaceAndNewlines(text);
    if (trimmed.empty()) {
        return {};
    }
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), trimmed.size()));
    std::unique_ptr<icu::BreakIterator> breaks = sentenceBreaks(dominantLocale(unicode));
    // The iterator keeps a reference to `unicode`, which must stay unchanged and outlive it.
    breaks->setText(unicode);

    std::vector<std::string> result;
    std::int32_t start = breaks->first();
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        std::string sentence;
        // Boundaries are UTF-16 offsets, so the piece is cut from `unicode` and not from the UTF-8
        // `trimmed`.
        unicode.tempSubStringBetween(start, end).toUTF8String(sentence);
        // A piece runs up to the start of the next sentence and so carries the spaces or line
        // breaks between them.
        const std::string_view kept = text::trimWhitespaceAndNewlines(sentence);
        if (!kept.empty()) {
            result.emplace_back(kept);
        }
    }
    return result;
}

// Labels are numbered from 1, and a taken one gets a second number starting at 2. For the id "b7",
// count 2 and an existing "voice:b7-1", the result is "b7-1-2" and "b7-2". A count of zero or less
// gives no labels.
std::vector<std::string> SentenceSplitter::makeMarkers(
    const ScriptBlock& block, long long count, const std::vector<std::string_view>& existingSegmentIDs)
{
    const std::string base = baseLabel(block.id);
    platform::CanonicalTextSet taken(existingSegmentIDs.size() + static_cast<std::size_t>(std::max(count, 0LL)));
    for (const std::string_view id : existingSegmentIDs) {
        taken.insert(id);
    }
    std::vector<std::string> labels;
    for (long long i = 1; i <= count; ++i) {
        std::string candidate = base + "-" + std::to_string(i);
        // The set holds whole line ids, so the prefix must be added before a bare label is looked
        // up.
        for (long long k = 2; taken.contains(std::string(markedLineIDPrefix) + candidate); ++k) {
            candidate = base + "-" + std::to_string(i) + "-" + std::to_string(k);
        }
        taken.insertCopy(std::string(markedLineIDPrefix) + candidate);
        labels.push_back(std::move(candidate));
    }
    return labels;
}

ScriptBlock SentenceSplitter::split(const ScriptBlock& block, const std::vector<std::string_view>& existingSegmentIDs)
{
    const std::vector<std::string> english = sentences(block.plainText(block.english));
    const std::vector<std::string> russian = sentences(block.plainText(block.russian));
    // One language may be blank: 3 English sentences and 0 Russian give 3. Counts of 1 and 2 pass
    // the next check, as n is 2, and fail the one after it as a mismatch.
    const std::size_t n = std::max(english.size(), russian.size());
    if (n < 2) {
        throw BoothError(currentStrings().splitOneSentence(block.number));
    }
    if (!english.empty() && !russian.empty() && english.size() != russian.size()) {
        throw BoothError(currentStrings().splitMismatch(
            block.number, static_cast<long long>(russian.size()), static_cast<long long>(english.size())));
    }
    const std::vector<std::string> labels = makeMarkers(block, static_cast<long long>(n), existingSegmentIDs);
    // Starts from a copy so that the id, number, status and other fields carry over; only the two
    // texts change.
    ScriptBlock result = block;
    result.russian = markedText(labels, russian);
    result.english = markedText(labels, english);
    return result;
}

} // namespace qb
