/*
 * Settles a reward request once and runs the chosen action in a later frame. Complete and Fail
 * both lead to Decide, which moves to the main thread, keeps the first decision and gives its
 * action to a one-shot frame hook in Deliver.
 */
#include "monetization/RewardAnswer.h"

#include <exception>
#include <string>

#include "engine/engine.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/VardenixLog.h"

std::shared_ptr<RewardAnswer> RewardAnswer::Create(Action completed, Action failed) {
    return std::shared_ptr<RewardAnswer>(new RewardAnswer(std::move(completed), std::move(failed)));
}

RewardAnswer::RewardAnswer(Action completed, Action failed)
    : mainThread_(std::this_thread::get_id()), completed_(std::move(completed)), failed_(std::move(failed)) {}

void RewardAnswer::Complete() {
    Decide(true);
}

void RewardAnswer::Fail() {
    Decide(false);
}

RewardAnswer::Action RewardAnswer::Completer() {
    // The captured shared pointer keeps the answer alive for as long as an ad callback holds this
    // action.
    return [self = shared_from_this()] { self->Complete(); };
}

RewardAnswer::Action RewardAnswer::Failer() {
    return [self = shared_from_this()] { self->Fail(); };
}

void RewardAnswer::Decide(bool completed) {
    if (std::this_thread::get_id() != mainThread_) {
        MainThreadDispatcher::Execute([self = shared_from_this(), completed] { self->Decide(completed); });
        return;
    }
    // No lock is needed, because Decide reaches the flag and both actions only on the main thread.
    if (decided_) return;
    decided_ = true;
    // Only the chosen action is kept; the other goes now, with whatever it holds on to.
    Action chosen = std::move(completed ? completed_ : failed_);
    completed_ = nullptr;
    failed_ = nullptr;
    Deliver(std::move(chosen));
}

void RewardAnswer::Deliver(Action action) {
    if (!action || !engine::Engine::HasCurrent()) return;
    engine::Engine& e = engine::Engine::Current();
    // A hook added now runs first in the next frame, never in this one.
    auto id = std::make_shared<int>(0);
    *id = e.AddFrameHook([&e, id, action = std::move(action)] {
        // Removed before the action runs, so an action that throws is not called again next frame.
        e.RemoveFrameHook(*id);
        try {
            action();
        } catch (const std::exception& ex) {
            VardenixLog::logWarning("Vardenix", std::string("Reward answer callback failed: ") + ex.what());
        }
    });
}
