// What may leave the window, and in which form: the one list of schemes the
// user's handlers get, and the text they get for an address.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "url/url.h"

namespace zentario::navigation {

// The schemes handed to the user's browser, mail program or telephony
// handler. The window's page script gets them too (hand_off_schemes_json).
inline constexpr std::array<std::string_view, 4> kHandOffSchemes = {"http", "https", "mailto",
                                                                    "tel"};

bool is_hand_off_scheme(std::string_view scheme);

// The list as a JSON array of protocol strings, as a page's URL objects name
// them: ["http:","https:",...].
std::string hand_off_schemes_json();

// The text given to the system for `address`: its serialisation, with every
// '"', space, control character and DEL that the serialisation keeps (opaque
// paths such as mailto's and tel's keep them) percent-encoded. A handler's
// command line then holds the address as one argument, whatever the page put
// into it. Empty when the scheme may not leave the window.
std::string hand_off_text(const url::Url& address);

}  // namespace zentario::navigation
