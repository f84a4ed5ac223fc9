/*
 * Defines equality and hashing for the model types, with texts compared by canonical form rather
 * than by bytes. ScriptBlock goes through blockFields for both, while VoiceSegment and Take name
 * their fields by hand. Each hash must cover no field its equality ignores, or equal values could
 * land in different buckets of an unordered container.
 */
#include "model/Models.h"

#include "platform/Text.h"

namespace qb {
namespace {

// A block with a field more or fewer than the list of its fields does not compile here.
[[maybe_unused]] void listsEveryField(const ScriptBlock& block)
{
    [[maybe_unused]] const auto& [id, number, videoRussian, videoEnglish, russian, english, voiceStatus, voiceNote]
        = block;
    // Only the counts are tied together: the binding above needs exactly eight members and this
    // line eight entries. An entry that names the wrong field would still compile.
    static_assert(blockFields.size() == 8);
}

bool optionalEqual(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    // An absent text and a present but empty one are different. Past this check, a missing `a`
    // means both are missing.
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || text::canonicallyEqual(*a, *b);
}

// The shifts mix the old seed in, so the order of calls changes the result. From seed 0 they add
// nothing, and the seed becomes value plus the constant.
void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t textHash(std::string_view s)
{
    return std::hash<std::string> {}(text::canonicalKey(s));
}

std::size_t optionalHash(const std::optional<std::string>& s)
{
    // The 1 sets a present text apart from an absent one, which gives 0. Only the largest hash
    // wraps round to 0, which costs a collision and no wrong answer.
    return s ? textHash(*s) + 1 : 0;
}

} // namespace

bool operator==(const VoiceSegment& a, const VoiceSegment& b)
{
    return text::canonicallyEqual(a.id, b.id) && text::canonicallyEqual(a.label, b.label)
        && text::canonicallyEqual(a.text, b.text);
}

bool operator==(const ScriptBlock& a, const ScriptBlock& b)
{
    for (const BlockField& field : blockFields) {
        // Each entry of blockFields sets exactly one of its two member pointers; going through the
        // null one would be undefined behaviour.
        const bool equal = field.text ? text::canonicallyEqual(a.*field.text, b.*field.text)
                                      : optionalEqual(a.*field.optionalText, b.*field.optionalText);
        if (!equal) {
            return false;
        }
    }
    return true;
}

bool sameBytes(const ScriptBlock& a, const ScriptBlock& b)
{
    for (const BlockField& field : blockFields) {
        // std::optional's own comparison also keeps absent and empty apart, but compares bytes
        // where optionalEqual compares canonical forms.
        const bool same = field.text ? a.*field.text == b.*field.text : a.*field.optionalText == b.*field.optionalText;
        if (!same) {
            return false;
        }
    }
    return true;
}

bool operator==(const Take& a, const Take& b)
{
    // The selection is part of the value, so selecting a take makes it unequal to its earlier
    // copy.
    return a.id == b.id && text::canonicallyEqual(a.blockID, b.blockID)
        && text::canonicallyEqual(a.fileName, b.fileName) && a.createdAt == b.createdAt && a.selected == b.selected;
}

} // namespace qb

std::size_t std::hash<qb::VoiceSegment>::operator()(const qb::VoiceSegment& segment) const
{
    std::size_t seed = qb::textHash(segment.id);
    qb::combine(seed, qb::textHash(segment.label));
    qb::combine(seed, qb::textHash(segment.text));
    return seed;
}

std::size_t std::hash<qb::ScriptBlock>::operator()(const qb::ScriptBlock& block) const
{
    std::size_t seed = 0;
    for (const qb::BlockField& field : qb::blockFields) {
        qb::combine(seed, field.text ? qb::textHash(block.*field.text) : qb::optionalHash(block.*field.optionalText));
    }
    return seed;
}

// Covers the same five fields as Take's equality; a field dropped from that comparison must be
// dropped here too.
std::size_t std::hash<qb::Take>::operator()(const qb::Take& take) const
{
    std::size_t seed = 0;
    qb::combine(seed, std::hash<qb::Uuid> {}(take.id));
    qb::combine(seed, qb::textHash(take.blockID));
    qb::combine(seed, qb::textHash(take.fileName));
    qb::combine(seed, std::hash<qb::Timestamp::rep> {}(take.createdAt.time_since_epoch().count()));
    qb::combine(seed, take.selected ? 1 : 0);
    return seed;
}
