/*
 * Turns numbers, booleans and patterns into text that does not depend on the device's locale.
 * Fixed does its own decimal rounding on the full expansion of the value, Shortest relies on
 * std::to_chars, and General on a stream tied to the classic locale. The functions share no state.
 */
#include "monetization/InvariantFormat.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

namespace {
// Every finite double printed in full: 309 integer digits and at most 1074 fractional ones.
constexpr int kExactDigits = 1074;
// Room for the integer digits, the dot and the fraction, with 8 characters to spare, so the
// conversion in Fixed cannot run out of space.
constexpr size_t kExactBuffer = 309 + 1 + kExactDigits + 8;

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}
}  // namespace

std::string InvariantFormat::Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (decimals < 0) decimals = 0;
    // The exact decimal expansion, so that a true tie is seen as one and rounds away from zero.
    char buf[kExactBuffer];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, kExactDigits);
    std::string exact(buf, res.ptr);
    const size_t dot = exact.find('.');
    std::string digits = exact.substr(0, dot);  // integer part
    const size_t intLen = digits.size();
    const std::string frac = dot == std::string::npos ? std::string() : exact.substr(dot + 1);
    for (int i = 0; i < decimals; ++i) digits.push_back(static_cast<size_t>(i) < frac.size() ? frac[i] : '0');
    // One digit decides, because the expansion is exact: 0.125 to two decimals gives 0.13, while
    // 1.005 is stored slightly below its written value and gives 1.00.
    const bool roundUp = static_cast<size_t>(decimals) < frac.size() && frac[decimals] >= '5';
    size_t integerDigits = intLen;
    if (roundUp) {
        size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
        // The carry ran past the first digit. For 9.99 to one decimal, the digits 99 become 00,
        // then 100 with two integer digits, which prints 10.0.
        if (i == 0 && digits[0] == '0') {
            digits.insert(digits.begin(), '1');
            ++integerDigits;
        }
    }
    std::string out;
    // The sign comes from the original value, so -0.004 to two decimals gives -0.00.
    if (std::signbit(value)) out.push_back('-');
    out.append(digits, 0, integerDigits);
    if (decimals > 0) {
        out.push_back('.');
        out.append(digits, integerDigits, std::string::npos);
    }
    return out;
}

std::string InvariantFormat::Shortest(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string InvariantFormat::Shortest(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string InvariantFormat::General(double value) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << value;
    return s.str();
}

std::string InvariantFormat::Bool(bool value) {
    return value ? "True" : "False";
}

std::string InvariantFormat::Fill(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const size_t close = pattern.find('}', i);
            if (close != std::string::npos && close > i + 1) {
                size_t index = 0;
                bool digits = true;
                for (size_t j = i + 1; j < close; ++j) {
                    if (pattern[j] < '0' || pattern[j] > '9')
                        digits = false;
                    else
                        index = index * 10 + static_cast<size_t>(pattern[j] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    // Jumps past the placeholder without scanning the inserted text, so an
                    // argument that itself contains {1} is not filled again.
                    i = close;
                    continue;
                }
            }
        }
        // Also takes a brace that opens no usable placeholder: {0} of {2} with the arguments 3 and
        // 5 gives 3 of {2}.
        out.push_back(pattern[i]);
    }
    return out;
}
