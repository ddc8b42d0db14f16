#include "shell/path_module.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "shell/known_folders.h"

namespace zentario::modules {
namespace {

using bridge::Json;

struct DirectoryName {
  KnownFolder folder;
  const char* below = nullptr;  // "app" folders: the identifier, then this
};

// Page-side names of the well-known folders. The "app" ones are the
// application's own folders under the identifier.
const std::map<std::string, DirectoryName, std::less<>>& directory_names() {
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
  if (!member->is_array()) {
    return make_error(
        bridge::invalid_args_error(args.command(), key, "expected an array of strings"));
  }
  std::vector<std::string> out;
  for (const Json& item : *member) {
    if (!item.is_string()) {
      return make_error(
          bridge::invalid_args_error(args.command(), key, "expected an array of strings"));
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::string current_directory() {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

}  // namespace

PathModule::PathModule(std::string application_identifier, PathFlavor flavor)
    : application_identifier_(std::move(application_identifier)), rules_(flavor) {}

Expected<std::string> PathModule::resolve_directory(std::string_view directory) const {
  const auto& names = directory_names();
  const auto found = names.find(directory);
  if (found == names.end()) return make_error("unknown directory `" + std::string(directory) + "`");
  std::optional<std::string> base = known_folder_path(found->second.folder);
  if (!base) return make_error("the " + std::string(directory) + " directory is not available");
  if (found->second.below == nullptr) return *base;
  std::vector<std::string> parts{*base, application_identifier_};
  if (*found->second.below != '\0') parts.emplace_back(found->second.below);
  return rules_.join(parts);
}

bool PathModule::handle(bridge::Invocation& call) {
  const std::string& command = call.command;
  const bridge::Arguments& args = call.args;
  auto answer = [&](Expected<Json> result) {
    if (result) {
      call.answer.resolve(std::move(*result));
    } else {
      call.answer.reject(result.error());
    }
  };
  auto with_path = [&](auto&& work) {
    auto path = args.string("path");
    if (!path) return answer(make_error(path.error()));
    answer(Json(work(*path)));
  };

  if (command == "resolve_directory") {
    auto directory = args.string("directory");
    if (!directory) return answer(make_error(directory.error())), true;
    auto path = args.optional_string("path");
    if (!path) return answer(make_error(path.error())), true;
    auto base = resolve_directory(*directory);
    if (!base) return answer(make_error(base.error())), true;
    answer(Json(path->has_value() ? rules_.join({*base, **path}) : *base));
  } else if (command == "join" || command == "resolve") {
    auto paths = string_list(args, "paths");
    if (!paths) return answer(make_error(paths.error())), true;
    answer(Json(command == "join" ? rules_.join(*paths)
                                  : rules_.resolve(*paths, current_directory())));
  } else if (command == "normalize") {
    with_path([&](const std::string& p) { return rules_.normalize(p); });
  } else if (command == "dirname") {
    with_path([&](const std::string& p) { return rules_.dirname(p); });
  } else if (command == "extname") {
    with_path([&](const std::string& p) { return rules_.extname(p); });
  } else if (command == "basename") {
    auto suffix = args.optional_string("ext");
    if (!suffix) return answer(make_error(suffix.error())), true;
    with_path([&](const std::string& p) { return rules_.basename(p, suffix->value_or("")); });
  } else if (command == "is_absolute") {
    auto path = args.string("path");
    if (!path) return answer(make_error(path.error())), true;
    answer(Json(rules_.is_absolute(*path)));
  } else {
    return false;
  }
  return true;
}

}  // namespace zentario::modules
