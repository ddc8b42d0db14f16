// One instance per user on Windows: a named mutex in the session's namespace
// whose name carries the application identifier and the user's security
// identifier. A second start finds the first one's main window by a window
// property and asks it, with a registered message, to come to the front.
#pragma once

#include <windows.h>

#include <string>

namespace zentario::host::windows {

class SingleInstance {
 public:
  explicit SingleInstance(const std::string& identifier);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // The mutex was there already: another instance of this user runs.
  bool running_elsewhere() const { return running_elsewhere_; }

 private:
  HANDLE mutex_ = nullptr;  // held for the life of the process
  bool running_elsewhere_ = false;
};

// The window property that marks the main window of `identifier`'s instance,
// and the message that asks that window to come forward.
std::wstring instance_window_property(const std::string& identifier);
UINT activation_message(const std::string& identifier);

// Lets the running instance take the foreground and posts it the activation
// message. Does nothing when its window is not there (yet).
void activate_running_instance(const std::string& identifier);

}  // namespace zentario::host::windows
