// The application's place on Windows: a named mutex in the session's
// namespace whose name carries the application identifier and the user's
// security identifier, owned by the running instance's user-interface thread
// for the life of the process. A second start that finds it owned finds the
// first one's main window by a window property and sends it a registered
// message: the window comes forward and answers with a value of this
// program's own (a window of another program would answer 0), on its
// user-interface thread, so a hung instance stays silent.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "host/single_instance.h"

namespace zentario::host::windows {

// What the main window answers to the activation message.
inline constexpr LRESULT kActivationAnswer = 0x5A45;

class SessionMutexInstance final : public InstancePlace {
 public:
  // `profile_folder` tells an instance that shows no window from a mutex
  // another program holds: only the former holds the profile's lock.
  SessionMutexInstance(std::string identifier, std::string profile_folder);
  ~SessionMutexInstance() override;
  SessionMutexInstance(const SessionMutexInstance&) = delete;
  SessionMutexInstance& operator=(const SessionMutexInstance&) = delete;

  std::optional<MetInstance> take_or_ask() override;
  void tell_user(const std::string& headline, const std::string& text) override;

 private:
  std::string identifier_;
  std::string profile_folder_;
  HANDLE mutex_ = nullptr;  // owned by this thread once the place is this process's
};

// The window property that marks the main window of `identifier`'s instance,
// and the message that asks that window to come forward.
std::wstring instance_window_property(const std::string& identifier);
UINT activation_message(const std::string& identifier);

}  // namespace zentario::host::windows
