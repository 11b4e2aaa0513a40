#pragma once
// The loading screens' bar: every 0.1 s of real time, once `load` has begun, `fill` shows its progress.
// Runs until the scene is replaced; `load` is the owning component's own field, so that a load begun
// after the bar appeared is followed too.
#include <memory>

#include "engine/routine.h"

namespace engine {
class AsyncOperation;
class Image;
}  // namespace engine

engine::Routine FollowSceneLoad(engine::Image* fill, const std::shared_ptr<engine::AsyncOperation>& load);
