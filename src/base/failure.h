// What to do with an exception where it must stop: its text, the log line,
// and a guard for callbacks the system calls into (GLib signal handlers,
// engine event handlers, toast delegates), which no exception may unwind
// into: the system's code between the throw and a handler further up is C or
// COM, and unwinding through it ends the process.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace zentario {

// The text of the exception being handled; call inside a catch block only.
// "out of memory" for std::bad_alloc, what() for other standard exceptions,
// empty for anything else.
std::string current_failure_text() noexcept;

// Inside a catch block: writes "<what>: <text>" to standard error. Never throws.
void log_current_failure(std::string_view what) noexcept;

namespace detail {

template <auto Handler, auto Fallback>
struct Guarded;

template <typename Result, typename... Args, Result (*Handler)(Args...), auto Fallback>
struct Guarded<Handler, Fallback> {
  static Result call(Args... args) noexcept {
    try {
      return Handler(args...);
    } catch (...) {
      log_current_failure("a callback from the system failed");
      if constexpr (!std::is_same_v<decltype(Fallback), std::nullptr_t>) {
        return Fallback(args...);
      } else if constexpr (!std::is_void_v<Result>) {
        return Result{};
      }
    }
  }
};

}  // namespace detail

// For a callback that is a member function (a COM method): returns what work
// returns or, should it throw, logs the failure and returns `failed`.
template <typename Result, typename Work>
Result guard(Result failed, Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    log_current_failure("a callback from the system failed");
    return failed;
  }
}

// The function to give the system instead of Handler: it calls Handler and,
// should that throw, logs the failure and returns what Fallback (a noexcept
// function of the same arguments) returns, or a zero value without one.
//   g_signal_connect(view, "decide-policy", G_CALLBACK(guarded<on_decide, refuse>), this);
template <auto Handler, auto Fallback = nullptr>
inline constexpr auto guarded = &detail::Guarded<Handler, Fallback>::call;

}  // namespace zentario
