#include "host/recovery_page.h"

#include <optional>

#include "base/markup_escape.h"
#include "host/data_url.h"
#include "zentario_host_embedded.h"

namespace zentario::host {
namespace {

// Fills every "{{name}}" of the template in one pass, so no value can
// bring in a placeholder of its own; unknown names stay as they are.
template <typename Lookup>
std::string fill(std::string_view page, Lookup lookup) {
  std::string out;
  out.reserve(page.size());
  for (;;) {
    const std::size_t open = page.find("{{");
    const std::size_t close = open == std::string_view::npos ? open : page.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out += page.substr(0, open);
    const std::string_view name = page.substr(open + 2, close - open - 2);
    if (auto value = lookup(name)) {
      out += *value;
    } else {
      out += page.substr(open, close + 2 - open);
    }
    page.remove_prefix(close + 2);
  }
  out += page;
  return out;
}

}  // namespace

bool is_recovery_action(std::string_view address) { return address == kRecoveryAction; }

std::string render_recovery_page(const FailureText& text, std::string_view icon_png) {
  const std::string icon = data_url("image/png", icon_png);
  return fill(embedded::recovery_page_html,
              [&](std::string_view name) -> std::optional<std::string> {
                if (name == "icon") return markup_escaped(icon);
                if (name == "title") return markup_escaped(text.title);
                if (name == "reason") return markup_escaped(text.reason);
                if (name == "button") return markup_escaped(text.button);
                // A constant of plain letters inside a script string: nothing to escape.
                if (name == "action") return std::string(kRecoveryAction);
                return std::nullopt;
              });
}

std::string render_recovery_page(const FailureText& text) {
  return render_recovery_page(text, embedded::recovery_icon_png);
}

}  // namespace zentario::host
