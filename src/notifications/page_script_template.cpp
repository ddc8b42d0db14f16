/*
 * Substitutes "true" or "false" for the __TEMPLATE_windows__ placeholder in the page script text.
 */
#include "notifications/page_script_template.h"

#include "base/placeholder.h"

namespace zentario::notifications {

std::string fill_windows_placeholder(std::string_view script, bool windows) {
  return fill_placeholder(script, "__TEMPLATE_windows__", windows ? "true" : "false");
}

}  // namespace zentario::notifications
