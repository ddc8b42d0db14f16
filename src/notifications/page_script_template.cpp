#include "notifications/page_script_template.h"

namespace zentario::notifications {

std::string fill_placeholder(std::string_view script, std::string_view placeholder,
                             std::string_view value) {
  std::string filled;
  filled.reserve(script.size());
  std::size_t from = 0;
  for (std::size_t found = script.find(placeholder); found != std::string_view::npos;
       found = script.find(placeholder, from)) {
    filled.append(script.substr(from, found - from));
    filled.append(value);
    from = found + placeholder.size();
  }
  filled.append(script.substr(from));
  return filled;
}

std::string fill_windows_placeholder(std::string_view script, bool windows) {
  return fill_placeholder(script, "__TEMPLATE_windows__", windows ? "true" : "false");
}

}  // namespace zentario::notifications
