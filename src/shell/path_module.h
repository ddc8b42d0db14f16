// The window shell's "path" module: the well-known folders and path texts by
// the running platform's rules.
#pragma once

#include <string>

#include "bridge/command_table.h"
#include "bridge/module.h"
#include "shell/path_rules.h"

namespace zentario::shell {

class PathModule : public bridge::Module {
 public:
  explicit PathModule(std::string application_identifier, PathFlavor flavor = native_path_flavor());
  std::string_view name() const override { return "path"; }
  bridge::Commands commands() override;

 private:
  Expected<std::string> resolve_directory(std::string_view directory) const;
  Expected<bridge::Json> resolve_directory_command(const bridge::Invocation& call);
  Expected<bridge::Json> join(const bridge::Invocation& call);
  Expected<bridge::Json> resolve(const bridge::Invocation& call);
  Expected<bridge::Json> basename(const bridge::Invocation& call);
  Expected<bridge::Json> is_absolute(const bridge::Invocation& call);
  // normalize, dirname, extname: one path in, one path out.
  using PathRule = std::string (PathRules::*)(std::string_view) const;
  static bridge::CommandHandler<PathModule> on_path(PathRule rule);

  std::string application_identifier_;
  PathRules rules_;
};

}  // namespace zentario::shell
