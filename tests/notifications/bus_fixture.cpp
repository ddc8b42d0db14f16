#include "bus_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "base/linux/glib_ptr.h"

namespace zentario::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int to_child[2];
  int from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  input_ = to_child[1];
  output_ = from_child[0];
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  close(input_);
  close(output_);
}

std::optional<std::string> ChildProcess::read_line(int seconds) {
  for (;;) {
    const auto newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    pollfd wait_for{output_, POLLIN, 0};
    if (poll(&wait_for, 1, seconds * 1000) <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

void ChildProcess::write_line(const std::string& line) {
  const std::string text = line + "\n";
  if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("write to child failed");
  }
}

PrivateSessionBus::PrivateSessionBus()
    : daemon_({"dbus-daemon", "--session", "--nofork", "--print-address=1"}) {
  const auto address = daemon_.read_line();
  if (!address || address->empty()) throw std::runtime_error("dbus-daemon gave no address");
  address_ = *address;
  setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

namespace {

std::vector<std::string> server_command_line(std::vector<std::string> options) {
  options.insert(options.begin(), FAKE_NOTIFICATION_SERVER);
  return options;
}

}  // namespace

FakeNotificationServer::FakeNotificationServer(std::vector<std::string> options)
    : process_(server_command_line(std::move(options))) {
  if (process_.read_line() != "ready") throw std::runtime_error("notification server not ready");
}

void FakeNotificationServer::count(const std::string& line) {
  if (line == "capabilities") ++capability_requests_;
}

namespace {

std::optional<std::string> string_hint(GVariant* hints, const char* key) {
  const gchar* value = nullptr;
  if (!g_variant_lookup(hints, key, "&s", &value)) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<std::string> FakeNotificationServer::next_line_starting(std::string_view prefix) {
  const auto kept = std::find_if(pending_lines_.begin(), pending_lines_.end(),
                                 [&](const std::string& line) { return line.starts_with(prefix); });
  if (kept != pending_lines_.end()) {
    std::string line = *kept;
    pending_lines_.erase(kept);
    return line;
  }
  for (;;) {
    auto read = process_.read_line();
    if (!read) return std::nullopt;
    count(*read);
    if (read->starts_with(prefix)) return read;
    if (read->starts_with("notify ") || read->starts_with("closed "))
      pending_lines_.push_back(*read);
  }
}

std::optional<unsigned> FakeNotificationServer::next_closed() {
  const auto line = next_line_starting("closed ");
  if (!line) return std::nullopt;
  return static_cast<unsigned>(std::stoul(line->substr(7)));
}

std::optional<ReceivedNotification> FakeNotificationServer::next_notification() {
  const auto read = next_line_starting("notify ");
  if (!read) return std::nullopt;
  const std::string& line = *read;
  ReceivedNotification received;
  const auto space = line.find(' ', 7);
  received.id = static_cast<unsigned>(std::stoul(line.substr(7, space - 7)));
  const glib::VariantPtr arguments(g_variant_parse(
      G_VARIANT_TYPE("(susssasa{sv}i)"), line.c_str() + space + 1, nullptr, nullptr, nullptr));
  if (!arguments) throw std::runtime_error("unreadable Notify arguments: " + line);
  const gchar *app_name, *app_icon, *summary, *body;
  GVariantIter* action_iter = nullptr;
  GVariant* hints_value = nullptr;
  g_variant_get(arguments.get(), "(&su&s&s&sas@a{sv}i)", &app_name, &received.replaces_id,
                &app_icon, &summary, &body, &action_iter, &hints_value, &received.expire_timeout);
  const glib::Owned<GVariantIter, g_variant_iter_free> actions(action_iter);
  const glib::VariantPtr hints_owned(hints_value);
  GVariant* hints = hints_owned.get();
  received.app_name = app_name;
  received.app_icon = app_icon;
  received.summary = summary;
  received.body = body;
  const gchar* action = nullptr;
  while (g_variant_iter_loop(actions.get(), "&s", &action)) received.actions.push_back(action);
  received.hints = glib::CharsPtr(g_variant_print(hints, FALSE)).get();
  received.desktop_entry = string_hint(hints, "desktop-entry");
  received.sound_name = string_hint(hints, "sound-name");
  gboolean suppress = FALSE;
  if (g_variant_lookup(hints, "suppress-sound", "b", &suppress)) {
    received.suppress_sound = suppress != FALSE;
  }
  return received;
}

void FakeNotificationServer::command(const std::string& line) {
  process_.write_line(line);
  for (;;) {
    auto read = process_.read_line();
    if (!read) throw std::runtime_error("notification server stopped");
    if (*read == "done") return;
    count(*read);
    if (read->starts_with("notify ") || read->starts_with("closed "))
      pending_lines_.push_back(*read);
  }
}

void FakeNotificationServer::invoke(unsigned id, const std::string& action_key,
                                    const std::string& activation_token) {
  command("invoke " + std::to_string(id) + " " + action_key +
          (activation_token.empty() ? "" : " " + activation_token));
}

void FakeNotificationServer::close(unsigned id, unsigned reason) {
  command("close " + std::to_string(id) + " " + std::to_string(reason));
}

}  // namespace zentario::testing
