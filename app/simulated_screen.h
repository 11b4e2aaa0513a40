#pragma once
// The phone's screen as the simulated ad networks draw it, for the autopilot to see and tap.
#include "autopilot/screen.h"
#include "services/sim/simulated_services.h"

class SimulatedScreen : public autopilot::Screen {
  public:
    explicit SimulatedScreen(services::sim::SimulatedServices& sims) : sims_(sims) {}
    std::optional<autopilot::AdView> AdOnScreen() const override {
        const auto ad = sims_.adOnScreen();
        if (!ad) return std::nullopt;
        return autopilot::AdView{services::sim::AdKindName(ad->kind), ad->shownAt, ad->closesAt.has_value()};
    }
    bool CloseAd() override { return sims_.closeAdOnScreen(); }

  private:
    services::sim::SimulatedServices& sims_;
};
