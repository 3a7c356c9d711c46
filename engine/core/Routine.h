// Routines: C++20 coroutines that a component starts and the runtime resumes
// on later frames.
//
//   eng::Routine TypeText() {
//     for (char c : message) { ...; co_await eng::waitSeconds(letterPause); }
//   }
//   startRoutine(TypeText());   // the first step runs inside this call
//
// Waits: waitNextFrame(), waitSeconds(s) in game time (stands still at time
// scale 0), waitRealSeconds(s). A routine stops when its component's object
// becomes inactive and when the component is destroyed; one started on an
// inactive object is not started (one log line). Pass state as
// by-value parameters: the captures of a lambda coroutine dangle.
#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace eng {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return bool(h_); }

 private:
  Handle h_;
};

struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = kind;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

inline WaitAwaiter waitNextFrame() { return {WaitKind::NextFrame, 0}; }
inline WaitAwaiter waitSeconds(double s) { return {WaitKind::GameSeconds, s}; }
inline WaitAwaiter waitRealSeconds(double s) { return {WaitKind::RealSeconds, s}; }

}  // namespace eng
