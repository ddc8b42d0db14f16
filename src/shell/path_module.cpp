/*
 * Serves the page's "path" commands: each handler reads its arguments from the bridge call, hands
 * the texts to a PathRules of the module's flavour, and answers with the result as JSON. Folder
 * names are looked up in a static table and turned into platform paths through known_folder_path,
 * with the "app" folders placed under the application identifier. Any argument error is returned
 * unchanged as the command's error.
 */
#include "shell/path_module.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/files.h"
#include "shell/known_folders.h"

namespace zentario::shell {

using bridge::answers_with;
using bridge::bind_commands;
using bridge::CommandHandler;
using bridge::CommandTable;
namespace {

using bridge::Json;

// A null below means the folder itself, an empty text means the identifier folder under it, and
// any other text is one more segment under the identifier.
struct DirectoryName {
  KnownFolder folder;
  const char* below = nullptr;  // "app" folders: the identifier, then this
};

// Page-side names of the well-known folders. The "app" ones are the
// application's own folders under the identifier.
const std::map<std::string, DirectoryName, std::less<>>& directory_names() {
  // Built once, on first call, as a function-local static; std::less<> lets find take a
  // string_view without building a std::string. "resource" maps to the same folder as
  // "executable".
  static const std::map<std::string, DirectoryName, std::less<>> names = {
      {"home", {KnownFolder::Home}},
      {"desktop", {KnownFolder::Desktop}},
      {"document", {KnownFolder::Documents}},
      {"download", {KnownFolder::Downloads}},
      {"picture", {KnownFolder::Pictures}},
      {"audio", {KnownFolder::Music}},
      {"video", {KnownFolder::Videos}},
      {"public", {KnownFolder::Public}},
      {"template", {KnownFolder::Templates}},
      {"temp", {KnownFolder::Temp}},
      {"data", {KnownFolder::Data}},
      {"localData", {KnownFolder::LocalData}},
      {"config", {KnownFolder::Config}},
      {"cache", {KnownFolder::Cache}},
      {"runtime", {KnownFolder::Runtime}},
      {"font", {KnownFolder::Fonts}},
      {"executable", {KnownFolder::Executable}},
      {"resource", {KnownFolder::Executable}},
      {"appData", {KnownFolder::Data, ""}},
      {"appLocalData", {KnownFolder::LocalData, ""}},
      {"appConfig", {KnownFolder::Config, ""}},
      {"appCache", {KnownFolder::Cache, ""}},
      {"appLog", {KnownFolder::LocalData, "logs"}},
  };
  return names;
}

// A JSON array of strings under `key`, with the bridge's argument texts.
Expected<std::vector<std::string>> string_list(const bridge::Arguments& args,
                                               std::string_view key) {
  auto member = args.member(key);
  if (!member) return make_error(member.error());
  // A missing key already fails in member(); a present key that is not an array gets this text.
  if (!member->is_array()) {
    return make_error(
        bridge::invalid_args_error(args.command(), key, "expected an array of strings"));
  }
  std::vector<std::string> out;
  for (const Json& item : *member) {
    // One non-string element fails the whole list: ["a", 1] is an error, not ["a"].
    if (!item.is_string()) {
      return make_error(
          bridge::invalid_args_error(args.command(), key, "expected an array of strings"));
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

// When the current folder can't be read, resolve gets an empty text, which its take() skips, so a
// result still relative then stays relative.
std::string current_directory() { return files::current_folder().value_or(std::string()); }

}  // namespace

PathModule::PathModule(std::string application_identifier, PathFlavor flavor)
    : application_identifier_(std::move(application_identifier)), rules_(flavor) {}

Expected<std::string> PathModule::resolve_directory(std::string_view directory) const {
  const auto& names = directory_names();
  const auto found = names.find(directory);
  // Lookup is exact and case-sensitive, so "Home" is unknown.
  if (found == names.end()) return make_error("unknown directory `" + std::string(directory) + "`");
  std::optional<std::string> base = known_folder_path(found->second.folder);
  if (!base) return make_error("the " + std::string(directory) + " directory is not available");
  // Example on POSIX, "appLog" with identifier "app.id" and LocalData at /home/u/.local/share:
  // parts /home/u/.local/share, app.id, logs, joined to /home/u/.local/share/app.id/logs.
  if (found->second.below == nullptr) return *base;
  std::vector<std::string> parts{*base, application_identifier_};
  // The empty below of "appData", "appConfig" and the like stops at the identifier folder.
  if (*found->second.below != '\0') parts.emplace_back(found->second.below);
  return rules_.join(parts);
}

CommandHandler<PathModule> PathModule::on_path(PathRule rule) {
  return answers_with<PathModule>(
      [rule](PathModule& self, const bridge::Invocation& call) -> Expected<Json> {
        auto path = call.args.string("path");
        if (!path) return make_error(path.error());
        return Json((self.rules_.*rule)(*path));
      });
}

bridge::Commands PathModule::commands() {
  // Static, so built once for every PathModule; bind_commands ties it to this instance.
  static const CommandTable<PathModule> table = {
      {"resolve_directory", answers_with<PathModule>(&PathModule::resolve_directory_command)},
      {"join", answers_with<PathModule>(&PathModule::join)},
      {"resolve", answers_with<PathModule>(&PathModule::resolve)},
      {"normalize", on_path(&PathRules::normalize)},
      {"dirname", on_path(&PathRules::dirname)},
      {"extname", on_path(&PathRules::extname)},
      {"basename", answers_with<PathModule>(&PathModule::basename)},
      {"is_absolute", answers_with<PathModule>(&PathModule::is_absolute)},
  };
  return bind_commands(table, *this);
}

Expected<Json> PathModule::resolve_directory_command(const bridge::Invocation& call) {
  auto directory = call.args.string("directory");
  if (!directory) return make_error(directory.error());
  auto path = call.args.optional_string("path");
  if (!path) return make_error(path.error());
  auto base = resolve_directory(*directory);
  if (!base) return make_error(base.error());
  // With "path" the result is joined and normalized, so ".." segments in it apply against the
  // folder; without it the folder path is returned as the platform gave it.
  return Json(path->has_value() ? rules_.join({*base, **path}) : *base);
}

Expected<Json> PathModule::join(const bridge::Invocation& call) {
  // An empty list gives "."; empty strings in it are skipped by join.
  auto paths = string_list(call.args, "paths");
  if (!paths) return make_error(paths.error());
  return Json(rules_.join(*paths));
}

Expected<Json> PathModule::resolve(const bridge::Invocation& call) {
  auto paths = string_list(call.args, "paths");
  if (!paths) return make_error(paths.error());
  // Relative parts are anchored at the process's current folder at the time of the call.
  return Json(rules_.resolve(*paths, current_directory()));
}

Expected<Json> PathModule::basename(const bridge::Invocation& call) {
  // "ext" is read before "path", so when both are bad the error names "ext"; an absent "ext"
  // strips nothing.
  auto suffix = call.args.optional_string("ext");
  if (!suffix) return make_error(suffix.error());
  auto path = call.args.string("path");
  if (!path) return make_error(path.error());
  return Json(rules_.basename(*path, suffix->value_or("")));
}

Expected<Json> PathModule::is_absolute(const bridge::Invocation& call) {
  auto path = call.args.string("path");
  if (!path) return make_error(path.error());
  return Json(rules_.is_absolute(*path));
}

}  // namespace zentario::shell
