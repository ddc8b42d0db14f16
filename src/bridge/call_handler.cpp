/*
 * Checks each page call's invoke key, then its access list grants, then routes plugin commands
 * through the module registry and answers through the call's sink. One channel store and one
 * document generation table are shared by the channel targets made for JSON calls and by the
 * channel module registered after the given modules.
 */
#include "bridge/call_handler.h"

#include <string_view>
#include <utility>

#include "base/log.h"
#include "bridge/access_resolver.h"
#include "bridge/channel_module.h"
#include "bridge/constant_time.h"
#include "bridge/protocol.h"

namespace zentario::bridge {
namespace {

struct CommandParts {
  std::string_view module;
  std::string_view bare;
};

// "plugin:<module>|<bare>[|...]": the module up to the first "|", the bare
// command up to the next one (empty when there is no "|").
CommandParts split_plugin_command(std::string_view command) {
  // Expects command to start with the plugin prefix: "plugin:fs|read" gives module "fs" and bare
  // "read", "plugin:fs|read|x" still gives bare "read", and "plugin:fs" gives an empty bare
  // command.
  const std::string_view rest = command.substr(protocol::kPluginPrefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {rest, {}};
  const std::string_view after = rest.substr(bar + 1);
  return {rest.substr(0, bar), after.substr(0, after.find('|'))};
}

}  // namespace

CallHandler::CallHandler(config::AccessList access_list, std::string invoke_key,
                         OriginClassifier classifier, std::vector<std::unique_ptr<Module>> modules)
    : access_list_(std::move(access_list)),
      invoke_key_(std::move(invoke_key)),
      classifier_(std::move(classifier)),
      store_(std::make_shared<ChannelStore>()),
      documents_(std::make_shared<DocumentGenerations>()) {
  for (auto& module : modules) registry_.add(std::move(module));
  // The channel module shares store_, so its fetch command takes the same messages that channel
  // sends park.
  registry_.add(std::make_unique<ChannelModule>(store_));
}

bool CallHandler::handle(CallRequest request, std::shared_ptr<host::WebView> view,
                         AnswerSink sink) {
  const Origin origin = classifier_.classify(request.page_address);

  // Checked before any grant lookup: a wrong key gets no answer at all, and only the first 120
  // characters of the command are logged.
  if (!constant_time_equals(request.invoke_key, invoke_key_)) {
    log_line("dropped a call that carried a wrong invoke key: " + request.command.substr(0, 120));
    return false;
  }

  const std::optional<std::vector<config::Grant>> grants =
      resolve_access(access_list_, request.command, view->window_label(), view->label(), origin);
  const bool application_commands_listed = access_list_.has_application_commands;

  const bool is_plugin = request.command.starts_with(protocol::kPluginPrefix);
  const bool unlisted_application_command =
      !is_plugin && origin.local() && !application_commands_listed;
  // Two kinds of call skip the grant check: the channel fetch command, which reaches the channel
  // module with no grants, and a non-plugin command from a local origin while the access list
  // lists no application commands, which gets the not-found answer below.
  if (!unlisted_application_command && request.command != protocol::kChannelFetchCommand &&
      !grants) {
    sink.reject("Command " + request.command + " not allowed by ACL");
    return true;
  }

  if (is_plugin) {
    dispatch_to_module(request, std::move(view), grants.value_or(std::vector<config::Grant>{}),
                       std::move(sink));
    return true;
  }

  // No application commands exist in this program.
  sink.reject("Command " + request.command + " not found");
  return true;
}

// Advancing first makes targets of the old document stop counting as current before its parked
// messages are dropped.
void CallHandler::document_started(const host::WebView& view) {
  documents_->advance(view);
  store_->forget(view);
}

void CallHandler::dispatch_to_module(CallRequest& request, std::shared_ptr<host::WebView> view,
                                     std::vector<config::Grant> grants, AnswerSink sink) {
  const auto split = split_plugin_command(request.command);
  const std::string_view module_name = split.module;
  std::string bare_command(split.bare);
  // A byte payload gets no channel target, while a JSON payload gets one tied to the view's
  // current document generation, so channels the command makes stop delivering once the view loads
  // another document.
  Arguments arguments =
      std::holds_alternative<std::string>(request.arguments)
          ? Arguments(bare_command, std::move(std::get<std::string>(request.arguments)))
          : Arguments(bare_command, std::move(std::get<Json>(request.arguments)),
                      make_channel_target(view, store_, documents_));
  Invocation call{bare_command,      std::move(arguments),
                  std::move(view),   std::move(request.headers),
                  std::move(grants), sink};

  switch (registry_.dispatch(module_name, call)) {
    case ModuleRegistry::Dispatch::Handled:
      break;
    case ModuleRegistry::Dispatch::NoSuchCommand:
      sink.reject("Command " + bare_command + " not found");
      break;
    case ModuleRegistry::Dispatch::NoSuchModule:
      sink.reject("plugin " + std::string(module_name) + " not found");
      break;
  }
}

}  // namespace zentario::bridge
