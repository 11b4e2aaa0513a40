/*
 * Polls a scene load and copies its progress to a bar image, in a loop with no end of its own.
 */
#include "frontend/boot/LoadingBar.h"

#include "engine/scene.h"
#include "engine/ui.h"

engine::Routine FollowSceneLoad(engine::Image* fill, const std::shared_ptr<engine::AsyncOperation>& load) {
    while (true) {
        co_await engine::WaitForSecondsRealtime(0.1f);
        // Both are tested on each pass; `load` refers to the caller's own pointer, which must
        // outlive this routine.
        if (fill && load) fill->fillAmount(load->progress());
    }
}
