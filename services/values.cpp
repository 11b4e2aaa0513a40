// Conversions the clients do on their payloads: AdMob's response text and Remote Config's typed values.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "services/admob.h"
#include "services/firebase.h"

namespace services {

namespace admob {
// The stored error decides: when adapterClassNameError holds a text, that text is thrown as
// std::runtime_error and the stored name is not looked at, so callers must be ready for the
// exception.
std::string ResponseInfo::getMediationAdapterClassName() const {
    if (adapterClassNameError) throw std::runtime_error(*adapterClassNameError);
    return mediationAdapterClassName;
}

std::string ResponseInfo::toString() const {
    // ordered_json keeps the keys in the order they are set here; plain json would sort them and
    // put the adapter name first.
    nlohmann::ordered_json j;
    j["Response ID"] = responseId;
    // Tests the error itself instead of calling getMediationAdapterClassName, which would throw
    // out of toString.
    j["Mediation Adapter Class Name"] = adapterClassNameError ? "" : mediationAdapterClassName;
    return j.dump();
}
}  // namespace admob

namespace firebase {
namespace {
std::string Lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
[[noreturn]] void NotConvertible(const std::string& data, const char* type) {
    throw std::invalid_argument("'" + data + "' can't be converted to " + type);
}
}  // namespace

int64_t ConfigValue::longValue() const {
    int64_t v = 0;
    const char* end = data.data() + data.size();
    auto [ptr, ec] = std::from_chars(data.data(), end, v);
    // from_chars stops without an error at the first character it can't use: "12abc" gives v = 12
    // and ptr on the 'a', so only ptr != end rejects it. A number out of range is caught through
    // ec.
    if (data.empty() || ec != std::errc() || ptr != end) NotConvertible(data, "long");
    return v;
}

double ConfigValue::doubleValue() const {
    double v = 0;
    const char* end = data.data() + data.size();
    auto [ptr, ec] = std::from_chars(data.data(), end, v);
    if (data.empty() || ec != std::errc() || ptr != end) NotConvertible(data, "double");
    return v;
}

bool ConfigValue::booleanValue() const {
    const std::string s = Lower(data);
    if (s == "1" || s == "true" || s == "t" || s == "yes" || s == "y" || s == "on") return true;
    // An empty value counts as false here, while longValue and doubleValue throw for it.
    if (s.empty() || s == "0" || s == "false" || s == "f" || s == "no" || s == "n" || s == "off")
        return false;
    NotConvertible(data, "boolean");
}

std::string DefaultValueText(const DefaultValue& value) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char buf[64];
            // to_chars writes the shortest text that reads back as the same double: 0.1 becomes
            // "0.1", where std::to_string gives "0.100000".
            auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
            return ec == std::errc() ? std::string(buf, ptr) : std::to_string(d);
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}
}  // namespace firebase

}  // namespace services
