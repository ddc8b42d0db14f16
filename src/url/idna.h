// The UTS #46 back end behind domain to ASCII. Each platform provides one
// (linux/idna_icu.cpp: the system's ICU; windows/idna_icu_dll.cpp: the
// operating system's icu.dll, loaded at run time). Only domains that are not
// plain ASCII reach it; the portable code lower-cases ASCII domains itself.
#pragma once

#include <string>
#include <string_view>

namespace zentario::url::idna {

enum class Status {
  Ok,           // `out` holds the ASCII form
  Failed,       // UTS #46 reported an error that the URL Standard does not ignore
  BidiFailed,   // the only such error was the Bidi rule's (CheckBidi)
  Unavailable,  // no UTS #46 implementation on this system
};

// UTS #46 ToASCII with CheckHyphens false, CheckBidi true, CheckJoiners true,
// UseSTD3ASCIIRules false, nontransitional processing and VerifyDnsLength false.
// `domain` is UTF-8.
Status to_ascii(std::string_view domain, std::string& out);

// Whether to_ascii can answer at all (false where the system has no ICU).
bool available();

}  // namespace zentario::url::idna
