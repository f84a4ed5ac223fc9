#include "model/JsonDate.h"

#include <chrono>

namespace qb::json {
namespace {

using namespace std::chrono;

// Reads a date's text from the start; each step takes what it matched and stays put when it does not match.
class DateReader final {
public:
    explicit DateReader(std::string_view text)
        : text_(text)
    {
    }

    bool digits(std::size_t count, int& out)
    {
        if (at_ + count > text_.size()) {
            return false;
        }
        int value = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const char c = text_[at_ + k];
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        out = value;
        at_ += count;
        return true;
    }

    bool literal(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // Digits as a decimal fraction in nanoseconds (those past the ninth count for nothing); false when there is none.
    bool fraction(nanoseconds& out)
    {
        const std::size_t start = at_;
        long long nanos = 0;
        long long scale = 100'000'000;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            nanos += (text_[at_] - '0') * scale;
            scale /= 10;
            ++at_;
        }
        out = nanoseconds(nanos);
        return at_ != start;
    }

    bool atEnd() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// YYYY-MM-DD, a day of the calendar.
bool readDay(DateReader& reader, sys_days& day)
{
    int y = 0, m = 0, d = 0;
    if (!reader.digits(4, y) || !reader.literal('-') || !reader.digits(2, m) || !reader.literal('-')
        || !reader.digits(2, d)) {
        return false;
    }
    const year_month_day date {year(y), month(static_cast<unsigned>(m)), std::chrono::day(static_cast<unsigned>(d))};
    if (!date.ok()) {
        return false;
    }
    day = date;
    return true;
}

// HH:MM:SS, within a day.
bool readTime(DateReader& reader, seconds& time)
{
    int h = 0, m = 0, s = 0;
    if (!reader.digits(2, h) || !reader.literal(':') || !reader.digits(2, m) || !reader.literal(':')
        || !reader.digits(2, s) || h > 23 || m > 59 || s > 59) {
        return false;
    }
    time = hours(h) + minutes(m) + seconds(s);
    return true;
}

// An optional fraction of a second: a point and at least one digit.
bool readFraction(DateReader& reader, nanoseconds& fraction)
{
    return !reader.literal('.') || reader.fraction(fraction);
}

// Z, or +HH:MM / -HH:MM, as the offset east of UTC.
bool readOffset(DateReader& reader, minutes& offset)
{
    if (reader.literal('Z')) {
        offset = minutes(0);
        return true;
    }
    const bool plus = reader.literal('+');
    if (!plus && !reader.literal('-')) {
        return false;
    }
    int h = 0, m = 0;
    if (!reader.digits(2, h) || !reader.literal(':') || !reader.digits(2, m) || h > 23 || m > 59) {
        return false;
    }
    offset = (plus ? 1 : -1) * (hours(h) + minutes(m));
    return true;
}

} // namespace

void writeDate(Timestamp time, char* out)
{
    const auto secs = floor<seconds>(time);
    const auto day = floor<days>(secs);
    const year_month_day date(day);
    const hh_mm_ss clock(secs - day);
    // Digits by hand: a formatted print costs more than the rest of a take's member.
    const auto digits = [&out](unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        out += count;
    };
    const auto separator = [&out](char c) { *out++ = c; };
    digits(static_cast<unsigned>(int(date.year())), 4);
    separator('-');
    digits(unsigned(date.month()), 2);
    separator('-');
    digits(unsigned(date.day()), 2);
    separator('T');
    digits(static_cast<unsigned>(clock.hours().count()), 2);
    separator(':');
    digits(static_cast<unsigned>(clock.minutes().count()), 2);
    separator(':');
    digits(static_cast<unsigned>(clock.seconds().count()), 2);
    separator('Z');
}

std::string formatDate(Timestamp time)
{
    std::string text(dateLength, '\0');
    writeDate(time, text.data());
    return text;
}

Timestamp parseDate(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SS, an optional fraction, then Z or an offset +HH:MM / -HH:MM.
    DateReader reader(text);
    sys_days day;
    seconds time {0};
    nanoseconds fraction {0};
    minutes offset {0};
    if (!readDay(reader, day) || !reader.literal('T') || !readTime(reader, time) || !readFraction(reader, fraction)
        || !readOffset(reader, offset) || !reader.atEnd()) {
        throw JsonDecodeError("not an ISO 8601 date: \"" + std::string(text) + "\"");
    }
    const sys_seconds utc = day + time - offset;
    // Beyond what the clock can hold the date cannot be represented, though it is a well-formed one.
    constexpr seconds limit(9'200'000'000LL);
    if (abs(utc.time_since_epoch()) > limit) {
        throw JsonDecodeError("date outside the years 1678 to 2261: \"" + std::string(text) + "\"");
    }
    return Timestamp(duration_cast<Timestamp::duration>(utc.time_since_epoch() + fraction));
}

} // namespace qb::json
