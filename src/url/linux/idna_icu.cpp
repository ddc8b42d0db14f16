// UTS #46 through the system's ICU (libicu).
#include <unicode/uidna.h>

#include <cstdint>
#include <memory>

#include "url/idna.h"

namespace zentario::url::idna {
namespace {

// Errors that the URL Standard's options turn off: CheckHyphens and
// VerifyDnsLength are false. ICU always checks them and reports them here.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct UidnaCloser {
  void operator()(UIDNA* p) const { uidna_close(p); }
};

// The converter is immutable once opened and safe to share between threads.
const UIDNA* converter() {
  static const std::unique_ptr<UIDNA, UidnaCloser> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* p =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    if (U_FAILURE(status)) p = nullptr;
    return std::unique_ptr<UIDNA, UidnaCloser>(p);
  }();
  return instance.get();
}

}  // namespace

bool available() { return converter() != nullptr; }

Status to_ascii(std::string_view domain, std::string& out) {
  const UIDNA* idna = converter();
  if (!idna) return Status::Unavailable;
  if (domain.size() > 0x7FFFFFF) return Status::Failed;
  // The ASCII form is rarely longer than the input plus a few "xn--" prefixes.
  std::string buffer(domain.size() * 2 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                               buffer.data(), static_cast<int32_t>(buffer.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      buffer.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return Status::Failed;
    const std::uint32_t errors = info.errors & ~kIgnoredErrors;
    if (errors == UIDNA_ERROR_BIDI) return Status::BidiFailed;
    if (errors != 0) return Status::Failed;
    buffer.resize(static_cast<std::size_t>(length));
    out = std::move(buffer);
    return Status::Ok;
  }
  return Status::Failed;
}

}  // namespace zentario::url::idna
