/*
 * Writes a date-time as text and reads one back by walking the same pattern string from left to
 * right. Format and Parse both cut the pattern into runs of one field letter, where the length of
 * the run sets how many digits the field has, and take other characters as they are. Parse gathers
 * the fields first and checks the calendar last, since a day can be judged only once month and
 * year are known.
 */
#include "engine/culture.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace engine {

namespace {

struct Known {
    const char* name;
    const char* pattern;
};
// The array size must match the rows: a spare element would hold a null name, which Named would
// compare against.
constexpr std::array<Known, 6> kCultures{{{"en-US", "M/d/yyyy h:mm:ss tt"},
                                          {"en-GB", "dd/MM/yyyy HH:mm:ss"},
                                          {"de-DE", "dd.MM.yyyy HH:mm:ss"},
                                          {"fr-FR", "dd/MM/yyyy HH:mm:ss"},
                                          {"ja-JP", "yyyy/MM/dd H:mm:ss"},
                                          {"pt-BR", "dd/MM/yyyy HH:mm:ss"}}};

// The length of the run of `c` starting at `i`.
size_t Run(std::string_view p, size_t i) {
    size_t n = 1;
    while (i + n < p.size() && p[i + n] == p[i]) ++n;
    return n;
}

// Case matters: 'M' is the month and 'm' the minute, 'H' counts to 23 and 'h' to 12.
bool IsField(char c) {
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 't';
}

// The month must be 1 to 12, as it indexes the table; Valid checks that before it calls this. 2000
// is a leap year (divides by 400), 1900 is not.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Valid(const DateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 &&
           t.minute < 60 && t.second >= 0 && t.second < 60;
}

}  // namespace

Culture Culture::Invariant() {
    return {"", "MM/dd/yyyy HH:mm:ss"};
}

// The match is exact, case included, so "en-us" finds nothing.
std::optional<Culture> Culture::Named(std::string_view name) {
    for (const Known& k : kCultures)
        if (name == k.name) return Culture{k.name, k.pattern};
    return std::nullopt;
}

std::string Culture::Format(const DateTime& t) const {
    const std::string_view p = dateTimePattern;
    std::string out;
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (!IsField(c)) {
            out += c;
            ++i;
            continue;
        }
        const size_t n = Run(p, i);
        i += n;
        // A run of 't' gives two letters whatever its length.
        if (c == 't') {
            out += t.hour < 12 ? "AM" : "PM";
            continue;
        }
        // On the 12-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
        const int value = c == 'y'   ? t.year
                          : c == 'M' ? t.month
                          : c == 'd' ? t.day
                          : c == 'H' ? t.hour
                          : c == 'h' ? (t.hour % 12 == 0 ? 12 : t.hour % 12)
                          : c == 'm' ? t.minute
                                     : t.second;
        char buf[16];
        // The run length is a minimum width: month 3 gives "3" for M and "03" for MM, while month
        // 11 gives "11" for both.
        std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(n), value);
        out += buf;
    }
    return out;
}

std::optional<DateTime> Culture::Parse(std::string_view text) const {
    const std::string_view p = dateTimePattern;
    DateTime t;
    // -1 means not read yet. The two are joined after the loop because AM/PM may follow the hour.
    int hour12 = -1;
    int pm = -1;
    size_t at = 0;
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (!IsField(c)) {
            if (at >= text.size() || text[at] != c) return std::nullopt;
            ++at;
            ++i;
            continue;
        }
        const size_t n = Run(p, i);
        i += n;
        if (c == 't') {
            const std::string_view rest = text.substr(at);
            if (rest.rfind("AM", 0) == 0)
                pm = 0;
            else if (rest.rfind("PM", 0) == 0)
                pm = 1;
            else
                return std::nullopt;
            at += 2;
            continue;
        }
        // A one-letter field takes one or two digits; a longer one exactly that many.
        const size_t least = n == 1 ? 1 : n;
        const size_t most = n == 1 ? 2 : n;
        int value = 0;
        size_t digits = 0;
        // The cast matters because isdigit is undefined for negative char values.
        while (digits < most && at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            value = value * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits < least) return std::nullopt;
        switch (c) {
            case 'y':
                t.year = value;
                break;
            case 'M':
                t.month = value;
                break;
            case 'd':
                t.day = value;
                break;
            case 'H':
                t.hour = value;
                break;
            case 'h':
                hour12 = value;
                break;
            case 'm':
                t.minute = value;
                break;
            case 's':
                t.second = value;
                break;
        }
    }
    // Text left over after the pattern is an error.
    if (at != text.size()) return std::nullopt;
    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12 || pm < 0) return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        t.hour = hour12 % 12 + (pm == 1 ? 12 : 0);
    }
    if (!Valid(t)) return std::nullopt;
    return t;
}

std::optional<DateTime> ParseIsoDateTime(std::string_view text) {
    // With a "T" in the text the first pattern fails where it wants a space, and the second is
    // tried.
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
        // 'T' is no field letter, so it stands for itself.
        if (auto t = Culture{"", pattern}.Parse(text)) return t;
    }
    return std::nullopt;
}

}  // namespace engine
