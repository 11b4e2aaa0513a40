#pragma once
// A close button whose image fills in only after a delay, so that the offer is seen first.
#include "engine/component.h"

class CrossButtonTimer : public engine::Component {
  public:
    float delay = 3;  // seconds of real time

  protected:
    void OnEnable() override;

  private:
    engine::Routine FillIn();
};
