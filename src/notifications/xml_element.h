// A small element tree for toast documents, and its XML text. The Windows
// poster walks the tree to build the system's own XML document; the text form
// serves tests and diagnostics.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentario::notifications {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  std::string text;                                             // element text, before children
  std::vector<XmlElement> children;

  // The value of an attribute, or nullptr.
  const std::string* attribute(std::string_view key) const;
  // The first child with this name, or nullptr.
  const XmlElement* child(std::string_view child_name) const;
};

// The element as XML text, without declaration. Texts and attribute values are
// escaped, so markup characters appear literally; characters that XML 1.0
// cannot carry (most control characters) become U+FFFD.
std::string to_xml(const XmlElement& element);

}  // namespace zentario::notifications
