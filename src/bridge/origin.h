// Classifying a calling page as local (the application itself or the
// program's own content) or remote (anything else, keeping its address).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "url/url.h"

namespace zentario::bridge {

enum class OriginKind { Local, Remote };

struct Origin {
  OriginKind kind = OriginKind::Local;
  std::optional<url::Url> address;  // set for a remote origin

  bool local() const { return kind == OriginKind::Local; }
};

// The origins at which this program itself serves content: on Windows the
// engine host's resource filter serves http://<name>.localhost/ for the
// internal scheme and each custom scheme the application registered; on
// Linux the program serves no such pages. Any other server may answer for a
// "*.localhost" name, so only these exact origins count as the program's.
std::vector<url::Url> own_content_origins(const std::vector<std::string>& custom_schemes = {});

class OriginClassifier {
 public:
  // front_end: the application address. own_content: the exact origins
  // (scheme, host and port) of the program's own content.
  explicit OriginClassifier(url::Url front_end,
                            std::vector<url::Url> own_content = own_content_origins());

  Origin classify(const url::Url& page) const;

 private:
  url::Url front_end_;
  std::vector<url::Url> own_content_;
};

}  // namespace zentario::bridge
