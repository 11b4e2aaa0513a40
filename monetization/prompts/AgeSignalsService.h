#pragma once
// The age check: asks the native age helper whether the user is a child, with a time limit. The helper
// may answer on any thread and at any time; the first of its answer and the time limit decides, and the
// result reaches the caller on the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

class AgeSignalsService {
  public:
    enum class AgeStatus : int32_t { Adult = 0, Child = 1, Unknown = 2 };

    // One age check in flight. Completes exactly once; readable from any thread.
    class Request {
      public:
        bool IsCompleted() const { return state_.load(std::memory_order_acquire) != kPending; }
        // Adult until completed.
        AgeStatus Result() const;

      private:
        friend class AgeSignalsService;
        static constexpr int kPending = -1;
        // First caller wins; false when already completed.
        bool TryComplete(AgeStatus status);

        std::atomic<int> state_{kPending};
        std::function<void(AgeStatus)> onCompleted_;  // fixed before the helper is asked
        int timerHook_ = 0;
    };

    // Starts the check on the current engine. `onCompleted`, when given, runs on the main thread through
    // the dispatcher once the result is known. Poll the request from a routine, or use the action.
    static std::shared_ptr<Request> GetAgeStatusAsync(float timeoutSeconds,
                                                      std::function<void(AgeStatus)> onCompleted = nullptr);

    // Maps the helper's JSON answer; anything unreadable counts as an adult.
    static AgeStatus ConvertToAgeStatus(const std::string& json);

  private:
    // Hands the winning answer to the main thread.
    static void Finish(const std::shared_ptr<Request>& request, AgeStatus status, engine::Engine* engine);
};

const char* AgeStatusName(AgeSignalsService::AgeStatus status);
