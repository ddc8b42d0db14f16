// A private session bus and the test's own notification server, as child
// processes of the test. Waits are bounded only so that a broken build fails
// instead of hanging; nothing here measures time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentario::testing {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of the child's standard output, without the newline;
  // nullopt at its end or after `seconds` without one.
  std::optional<std::string> read_line(int seconds = 20);
  void write_line(const std::string& line);
  void stop();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
};

// dbus-daemon --session for this test process; sets DBUS_SESSION_BUS_ADDRESS.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  const std::string& address() const { return address_; }

 private:
  ChildProcess daemon_;
  std::string address_;
};

// One Notify call as the server received it.
struct ReceivedNotification {
  unsigned id = 0;
  std::string app_name;
  unsigned replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::string hints;  // GVariant text of the a{sv}, for searching
  std::optional<std::string> desktop_entry;
  std::optional<std::string> sound_name;
  std::optional<bool> suppress_sound;
  int expire_timeout = 0;
};

class FakeNotificationServer {
 public:
  // The server's options: --refuse, --hang, --markup (see the server).
  explicit FakeNotificationServer(std::vector<std::string> options = {});
  // The next Notify the server took, in order of arrival.
  std::optional<ReceivedNotification> next_notification();
  // The id of the next CloseNotification the server took.
  std::optional<unsigned> next_closed();
  // The GetCapabilities calls seen so far (reading stops at the last Notify
  // taken with next_notification).
  int capability_requests() const { return capability_requests_; }
  // Emit the server's signals; return once they are on the bus. With a
  // token, ActivationToken goes out just before ActionInvoked.
  void invoke(unsigned id, const std::string& action_key, const std::string& activation_token = {});
  void close(unsigned id, unsigned reason);

 private:
  void command(const std::string& line);
  void count(const std::string& line);
  ChildProcess process_;
  // Lines read while waiting for another kind, kept for their own reader.
  std::optional<std::string> next_line_starting(std::string_view prefix);
  std::vector<std::string> pending_lines_;
  int capability_requests_ = 0;
};

}  // namespace zentario::testing
