#pragma once
// Process-wide records (game state, statics) register a reset here; a "new process" in tests resets
// them all.
#include <functional>

namespace engine {

class ProcessStatics {
  public:
    static void Register(std::function<void()> reset);
    static void ResetAll();
};

}  // namespace engine
