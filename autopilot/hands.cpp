#include "autopilot/hands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/ui.h"

namespace autopilot {

namespace {

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string Names(const std::vector<std::string>& names) {
    if (names.size() == 1) return Quoted(names[0]);
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + Quoted(names[i]);
    return out + "]";
}

}  // namespace

void Hands::Record(std::function<double()> clock, float axisStep) {
    clock_ = std::move(clock);
    axisStep_ = axisStep > 0 ? axisStep : 0.05f;
    changes_.clear();
    lastAxis_.clear();
}

Hands::Change& Hands::Now() {
    const double t = clock_();
    if (changes_.empty() || changes_.back().t != t) changes_.push_back(Change{t, {}, {}, {}, {}, {}});
    return changes_.back();
}

float Hands::Stepped(const std::string& axis, float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", std::round(value / axisStep_) * axisStep_);
    std::string written = std::strcmp(text, "-0.00") == 0 ? "0.00" : text;
    // The value applied is the one read back from the file.
    const float applied = static_cast<float>(std::strtod(written.c_str(), nullptr));
    auto last = lastAxis_.find(axis);
    if (last == lastAxis_.end() || last->second != written) {
        lastAxis_[axis] = written;
        Now().axes[axis] = written;
    }
    return applied;
}

std::string Hands::RecordedEntries() const {
    std::string out;
    for (const Change& c : changes_) {
        if (c.axes.empty() && c.press.empty() && c.hold.empty() && c.release.empty() && c.click.empty())
            continue;
        // Times are cut to the millisecond below, so that a replay finds each entry due in its frame.
        char t[32];
        std::snprintf(t, sizeof t, "%.3f", std::floor(c.t * 1000) / 1000);
        std::string line = std::string("  {\"t\": ") + t;
        if (!c.axes.empty()) {
            line += ", \"axis\": {";
            bool first = true;
            for (const auto& [name, value] : c.axes) {
                line += (first ? "" : ", ") + Quoted(name) + ": " + value;
                first = false;
            }
            line += "}";
        }
        if (!c.press.empty()) line += ", \"press\": " + Names(c.press);
        if (!c.hold.empty()) line += ", \"hold\": " + Names(c.hold);
        if (!c.release.empty()) line += ", \"release\": " + Names(c.release);
        if (!c.click.empty()) line += ", \"click\": " + Names(c.click);
        out += (out.empty() ? "" : ",\n") + line + "}";
    }
    return out;
}

bool Hands::Tap(std::string_view name) {
    engine::GameObject* go = engine_.Find(name);
    if (!go) return false;
    bool tapped = false;
    if (auto* b = go->GetComponent<engine::Button>())
        tapped = b->Click();
    else if (auto* t = go->GetComponent<engine::Toggle>())
        tapped = t->Click();
    if (tapped && clock_) Now().click.emplace_back(name);
    return tapped;
}

void Hands::Axis(const std::string& name, float value) {
    if (clock_) value = Stepped(name, value);
    engine_.input().SetAxis(name, value);
    axes_.insert(name);
}

void Hands::Hold(const std::string& button, bool held) {
    if (held == (held_.count(button) > 0)) return;
    engine_.input().SetButton(button, held);
    if (clock_) (held ? Now().hold : Now().release).push_back(button);
    if (held)
        held_.insert(button);
    else
        held_.erase(button);
}

void Hands::Press(const std::string& button) {
    engine_.input().TapButton(button);
    if (clock_) Now().press.push_back(button);
}

void Hands::Release() {
    for (const std::string& a : axes_) {
        engine_.input().SetAxis(a, 0);
        if (clock_) Stepped(a, 0);
    }
    for (const std::string& b : held_) {
        engine_.input().SetButton(b, false);
        if (clock_) Now().release.push_back(b);
    }
    axes_.clear();
    held_.clear();
}

}  // namespace autopilot
