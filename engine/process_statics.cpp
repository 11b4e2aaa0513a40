/*
 * Runs registered callbacks in order, keeping them for the next `ResetAll`.
 */
#include "engine/process_statics.h"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& StaticResets() {
    // Built on first use, so static initialisers elsewhere can register.
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

void ProcessStatics::Register(std::function<void()> reset) {
    StaticResets().push_back(std::move(reset));
}
void ProcessStatics::ResetAll() {
    for (auto& r : StaticResets()) r();
}

}  // namespace engine
