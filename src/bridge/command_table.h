// How a module writes its commands: one table from bare command name to a
// handler that takes the module and the call, bound to the module in
// commands(). Most handlers give their answer as a value (answers_with); the
// few that answer later, on a worker (spawn_answering), or with raw bytes take
// the call and answer through its sink.
//
//   bridge::Commands PathModule::commands() {
//     static const bridge::CommandTable<PathModule> table = {
//         {"join", bridge::answers_with<PathModule>(&PathModule::join)},
//     };
//     return bridge::bind_commands(table, *this);
//   }
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "bridge/module.h"

namespace zentario::bridge {

template <typename Module>
using CommandHandler = std::function<void(Module&, const Invocation&)>;

template <typename Module>
using CommandTable = std::map<std::string, CommandHandler<Module>, std::less<>>;

// A handler that settles the call with what `work(module, call)` returns
// (an Expected<Json>).
template <typename Module, typename Work>
CommandHandler<Module> answers_with(Work work) {
  return [work](Module& module, const Invocation& call) {
    call.answer.settle(std::invoke(work, module, call));
  };
}

// The table's commands bound to `module`, which must outlive them.
template <typename Module>
Commands bind_commands(const CommandTable<Module>& table, Module& module) {
  Commands commands;
  // An entry, not structured bindings: clang before 16 cannot capture those.
  for (const auto& entry : table) {
    commands.emplace(entry.first, [&module, handler = entry.second](const Invocation& call) {
      handler(module, call);
    });
  }
  return commands;
}

}  // namespace zentario::bridge
