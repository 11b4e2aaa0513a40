#pragma once
// Waiting routines: C++20 coroutines owned by a component.
//
//   engine::Routine Blink() {
//       co_await engine::WaitForSeconds(1.0f);        // game time (frozen at time scale 0)
//       co_await engine::WaitForSecondsRealtime(2.0f); // real time
//       co_await engine::NextFrame();                  // next frame's routine phase
//       co_await engine::EndOfFrame();                 // this frame's end-of-frame phase
//       co_await engine::WaitUntil([&] { return ready; });
//       co_await OtherRoutine();                       // runs the nested routine to its end
//   }
//   StartCoroutine(Blink());
//
// A started routine runs at once up to its first wait. Every wait except EndOfFrame resumes in a
// later frame, never in the frame it began. Routines stop when their object is deactivated or
// destroyed, or on StopCoroutine / StopAllCoroutines.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <variant>

namespace engine {

class Component;

namespace detail {
struct WaitNone {};
struct WaitNextFrame {};
struct WaitEndOfFrame {};
struct WaitGameTime {
    int64_t untilMicros;
};
struct WaitRealTime {
    int64_t untilMicros;
};
struct WaitCondition {
    std::function<bool()> done;
};
using Wait = std::variant<WaitNone, WaitNextFrame, WaitEndOfFrame, WaitGameTime, WaitRealTime, WaitCondition>;

struct RoutineState {
    Component* owner = nullptr;
    std::coroutine_handle<> root;     // owned: destroying it destroys nested frames too
    std::coroutine_handle<> current;  // innermost suspended coroutine, the one to resume
    Wait wait;
    int64_t waitFrame = 0;  // frame in which the current wait began
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
    std::exception_ptr error;  // thrown out of the outermost routine
};
}  // namespace detail

class Routine {
  public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.state) p.state->finished = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {
            if (!continuation && state)
                state->error = std::current_exception();
            else
                error = std::current_exception();
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }
    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

    // Awaiting a routine from another runs it nested, in the caller's place.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().continuation = parent;
            child.promise().state = parent.promise().state;
            return child;
        }
        void await_resume() {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() && { return Awaiter{h_}; }

  private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = nullptr;
    }
    Handle h_;
};

namespace detail {
// Records the wait on the routine's state; the scheduler resumes the innermost coroutine.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

detail::WaitAwaiter WaitForSeconds(float seconds);
detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
detail::WaitAwaiter NextFrame();
detail::WaitAwaiter EndOfFrame();
detail::WaitAwaiter WaitUntil(std::function<bool()> condition);
detail::WaitAwaiter WaitWhile(std::function<bool()> condition);

// A started routine; empty when the routine could not start. Stays valid after the routine ends.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const {
        auto s = state_.lock();
        return s && !s->finished && !s->stopRequested;
    }
    explicit operator bool() const { return !state_.expired(); }
    std::shared_ptr<detail::RoutineState> Lock() const { return state_.lock(); }

  private:
    std::weak_ptr<detail::RoutineState> state_;
};

}  // namespace engine
