/*
 * Produces the window's page script by replacing the hand-off scheme placeholder in the embedded
 * template with the JSON list of those schemes.
 */
#include "navigation/desktop_bridge_script.h"

#include "base/placeholder.h"
#include "navigation/hand_off.h"
#include "zentario_navigation_embedded.h"

namespace zentario::navigation {

std::string desktop_bridge_script() {
  return fill_placeholder(embedded::desktop_bridge_js, "__TEMPLATE_hand_off_schemes__",
                          hand_off_schemes_json());
}

}  // namespace zentario::navigation
