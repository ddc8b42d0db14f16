/*
 * Serializes an XmlElement tree to text by recursive descent, and gives linear lookups of
 * attributes and children by name.
 */
#include "notifications/xml_element.h"

#include "base/markup_escape.h"

namespace zentario::notifications {
namespace {

void append_element(std::string& out, const XmlElement& element) {
  out += '<';
  out += element.name;
  for (const auto& [key, value] : element.attributes) {
    out += ' ';
    out += key;
    out += "=\"";
    append_markup_escaped(out, value);
    out += '"';
  }
  // An element with neither text nor children is written self-closed, as in <image src="a"/>; an
  // empty text with children still gets open and close tags.
  if (element.text.empty() && element.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  append_markup_escaped(out, element.text);
  for (const XmlElement& child : element.children) append_element(out, child);
  out += "</";
  out += element.name;
  out += '>';
}

}  // namespace

// Linear scan; with duplicate keys the first in document order wins.
const std::string* XmlElement::attribute(std::string_view key) const {
  for (const auto& [name_of_attribute, value] : attributes) {
    if (name_of_attribute == key) return &value;
  }
  return nullptr;
}

const XmlElement* XmlElement::child(std::string_view child_name) const {
  for (const XmlElement& element : children) {
    if (element.name == child_name) return &element;
  }
  return nullptr;
}

std::string to_xml(const XmlElement& element) {
  std::string out;
  append_element(out, element);
  return out;
}

}  // namespace zentario::notifications
