// The contract between the command bridge and the modules that own commands
// (opener, notification, the window shell's app, event, image, menu, path,
// resources, webview, window, and the bridge's own channel module). The bridge
// checks the invoke key and the access list before a module sees a call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"
#include "config/access_list.h"
#include "host/web_view.h"

namespace zentario::bridge {

using Json = nlohmann::json;

// Exactly one answer per call; copies share the call. Thread-safe: a module
// may answer from a worker thread; the answer reaches the page through the
// engine host on the user-interface thread. Later answers are ignored.
class AnswerSink {
 public:
  struct State;
  explicit AnswerSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void resolve(Json value) const;
  void resolve_raw(std::string bytes) const;
  void reject(Json error) const;
  // Resolves with the value or rejects with the error text.
  void settle(Expected<Json> result) const {
    if (result) {
      resolve(std::move(*result));
    } else {
      reject(result.error());
    }
  }

 private:
  std::shared_ptr<State> state_;
};

// A page-side callback named by a call's argument ("__CHANNEL__:<id>"). The
// host sends messages through it at any time, from any thread.
class Channel {
 public:
  struct Target;
  Channel(std::uint32_t id, std::shared_ptr<Target> target) : id_(id), target_(std::move(target)) {}
  std::uint32_t id() const { return id_; }
  // The document that made the channel is still the one shown: false once
  // its view is gone or shows a new document (navigation, reload). Owners of
  // channels drop the ones that are no longer current.
  bool current() const;
  // Returns false when the document that made the channel can no longer be
  // reached; nothing is sent then.
  bool send(const Json& message) const;
  bool send_raw(std::string bytes) const;
  void close() const;  // the closing { end: true, index: n }

 private:
  std::uint32_t id_;
  std::shared_ptr<Target> target_;
};

// How a JSON value is named in argument error texts ("integer `3`", "map", ...).
std::string describe_json_value(const Json& value);

// The bridge's texts for argument errors; the command is the bare command.
std::string missing_key_error(std::string_view command, std::string_view key);
std::string invalid_args_error(std::string_view command, std::string_view key,
                               std::string_view reader_error);

// The call's argument object, with readers that produce the bridge's texts.
class Arguments {
 public:
  Arguments(std::string command, Json json, std::shared_ptr<Channel::Target> channel_target);
  Arguments(std::string command, std::string raw_bytes);

  bool is_raw() const { return raw_.has_value(); }
  const std::string& raw() const { return *raw_; }
  const Json& json() const { return json_; }

  // The member, or the missing-key error when it is not there. A null member
  // is there: the reader that follows refuses it with its invalid-type text.
  Expected<Json> member(std::string_view key) const;
  // The member or nullopt when absent or null.
  std::optional<Json> optional_member(std::string_view key) const;

  Expected<std::string> string(std::string_view key) const;
  Expected<std::optional<std::string>> optional_string(std::string_view key) const;
  Expected<bool> boolean(std::string_view key) const;
  Expected<std::int64_t> integer(std::string_view key) const;
  Expected<std::uint32_t> u32(std::string_view key) const;
  Expected<std::optional<std::uint32_t>> optional_u32(std::string_view key) const;
  Expected<double> number(std::string_view key) const;
  Expected<Channel> channel(std::string_view key) const;

  const std::string& command() const { return command_; }

 private:
  std::string command_;
  Json json_;
  std::optional<std::string> raw_;
  std::shared_ptr<Channel::Target> channel_target_;
};

struct Invocation {
  std::string command;  // the bare command, after "plugin:<module>|"
  Arguments args;
  std::shared_ptr<host::WebView> webview;
  host::Headers headers;
  std::vector<config::Grant> grants;
  AnswerSink answer;
};

// Runs work on background workers. Work for a call goes through
// spawn_answering (exception_barrier.h), which answers the call if it fails.
class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  virtual void spawn(std::function<void()> work) = 0;
};

// One command's handler. Runs on the user-interface thread after the key and
// access checks; answers through call.answer, at once or later from any
// thread. Whatever it throws fails its call only: the bridge answers it with
// the one failure text (exception_barrier.h).
using Command = std::function<void(const Invocation& call)>;
// A module's commands by bare command name.
using Commands = std::map<std::string, Command, std::less<>>;

class Module {
 public:
  virtual ~Module() = default;
  virtual std::string_view name() const = 0;
  // The module's page script, installed in every frame after the bridge's own
  // scripts (wrapped in a function by the application); empty for none.
  virtual std::string_view page_script() const { return {}; }
  // Every bare command the module carries out, each bound to this module
  // (written as a table, bridge/command_table.h). Asked once, when the module
  // is registered; a bare command not in it is answered "Command <bare> not
  // found" by the bridge.
  virtual Commands commands() = 0;
};

}  // namespace zentario::bridge
