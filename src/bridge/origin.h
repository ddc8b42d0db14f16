// Classifying a calling page as local (the application itself or the
// program's built-in content) or remote (anything else, keeping its address).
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

class OriginClassifier {
 public:
  // front_end: the application address. custom_schemes: schemes the
  // application registered for its own content (none in this system).
  explicit OriginClassifier(url::Url front_end, std::vector<std::string> custom_schemes = {});

  Origin classify(const url::Url& page) const;

 private:
  url::Url front_end_;
  std::vector<std::string> custom_schemes_;
};

}  // namespace zentario::bridge
