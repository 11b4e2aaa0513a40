/*
 * Tracks the full-screen ad that is showing, so that a front-end can draw it and close it early.
 * NewScreenShow works out the planned closing time, and the slot then holds the show from Opened
 * to Ended or CloseEarly.
 */
#include "services/sim/screen_ad.h"

namespace services::sim {

void ScreenAdSlot::Opened(const std::shared_ptr<ScreenShow>& show) {
    std::lock_guard lock(mutex_);
    if (!show->closedByUser) current_ = show;
}

void ScreenAdSlot::Ended(const std::shared_ptr<ScreenShow>& show) {
    std::lock_guard lock(mutex_);
    // The comparison keeps a late end of an older show from clearing a newer one.
    if (current_ == show) current_.reset();
}

bool ScreenAdSlot::ClosedByUser(const ScreenShow& show) const {
    std::lock_guard lock(mutex_);
    return show.closedByUser;
}

std::optional<ScreenAd> ScreenAdSlot::OnScreen() const {
    std::lock_guard lock(mutex_);
    if (!current_) return std::nullopt;
    return current_->ad;
}

bool ScreenAdSlot::CloseEarly() {
    std::shared_ptr<ScreenShow> show;
    {
        std::lock_guard lock(mutex_);
        // Emptying the slot under the lock makes a second call find nothing and return false.
        show = std::move(current_);
        current_.reset();
        if (!show) return false;
        show->closedByUser = true;
    }
    // Called without the lock, since the close may come back into Ended or ClosedByUser, which
    // take it.
    if (show->close) show->close();
    return true;
}

std::shared_ptr<ScreenShow> NewScreenShow(std::string network, AdKind kind, std::string adUnitId, double now,
                                          const std::vector<ShowStep>& steps, std::function<void()> close) {
    auto show = std::make_shared<ScreenShow>();
    show->ad = {std::move(network), kind, std::move(adUnitId), now, std::nullopt};
    show->close = std::move(close);
    // Groups carry times counted from the show call. With now at 10, an opened step after 0.1 and
    // a closed step 5 later give closesAt 15.1. The first Closed counts; without one it stays
    // empty.
    for (const auto& group : GroupSteps(steps))
        for (const auto& s : group.steps)
            if (s.kind == ShowStep::Kind::Closed && !show->ad.closesAt) show->ad.closesAt = now + group.at;
    return show;
}

}  // namespace services::sim
