// Notification bodies for servers that read them as markup (the freedesktop
// notification servers that list "body-markup" among their capabilities).
#pragma once

#include <string>
#include <string_view>

namespace zentario::notifications::linux_desktop {

// The text as markup that shows it as typed: &, <, > and both quotes become
// character references, so page text can neither open tags (bold, links,
// images) nor break the server's parse. Control characters that markup may
// not hold (all below U+0020 but tab, line feed and carriage return) become
// U+FFFD.
std::string escape_body_markup(std::string_view text);

}  // namespace zentario::notifications::linux_desktop
