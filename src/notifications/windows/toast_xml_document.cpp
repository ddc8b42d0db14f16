/*
 * Turns the toast's element tree into a Windows.Data.Xml.Dom.XmlDocument, one DOM call per
 * element, attribute and text. build_xml_document activates the document through the function
 * table and passes the document's own node as the root's parent, so the root becomes the document
 * element. DocumentBuilder::append then walks the tree depth first. The first failing call ends
 * the walk, and its step name comes back as the error.
 */
#include "notifications/windows/toast_xml_document.h"

#include <string>
#include <string_view>

#include "base/windows/system_error.h"
#include "notifications/windows/winrt_error.h"

namespace zentario::notifications::windows {
namespace {

// The text as UTF-16, with the characters that XML 1.0 cannot carry (the C0
// controls other than tab, line feed and carriage return, and U+FFFE, U+FFFF)
// replaced by U+FFFD (the document's text form replaces the controls alike):
// Windows would refuse the whole toast over one of them.
std::wstring xml_text(std::string_view utf8) {
  // widen yields UTF-16, so a character above U+FFFF becomes two surrogate units between 0xD800
  // and 0xDFFF, which the tests below never match.
  std::wstring text = zentario::windows::widen(utf8);
  for (wchar_t& c : text) {
    const bool control = c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r';
    // Units map one to one, so the length never changes: a, U+0001, b becomes a, U+FFFD, b, while
    // a tab stays a tab.
    if (control || c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
  }
  return text;
}

// Both members are borrowed, so the builder must not outlive the function table or the document
// that build_xml_document holds.
class DocumentBuilder {
 public:
  DocumentBuilder(const Functions& functions, IXmlDocument* document)
      : functions_(functions), document_(document) {}

  // Creates `element` with its attributes, text and children, and appends it
  // to `parent`. Returns the failure text, empty on success.
  std::string append(IXmlNode* parent, const XmlElement& element) {
    // Element names and attribute keys are only widened. xml_text filters just attribute values
    // and texts.
    HString name(functions_);
    HRESULT result = name.assign(zentario::windows::widen(element.name));
    if (FAILED(result)) return failure_text("WindowsCreateString", result);
    ComPtr<IXmlElement> created;
    result = document_->CreateElement(name.get(), created.put());
    if (FAILED(result)) return failure_text("CreateElement(" + element.name + ")", result);

    for (const auto& [key, value] : element.attributes) {
      HString key_string(functions_);
      HString value_string(functions_);
      result = key_string.assign(zentario::windows::widen(key));
      if (SUCCEEDED(result)) result = value_string.assign(xml_text(value));
      if (FAILED(result)) return failure_text("WindowsCreateString", result);
      result = created->SetAttribute(key_string.get(), value_string.get());
      if (FAILED(result)) return failure_text("SetAttribute(" + key + ")", result);
    }

    // AppendChild belongs to IXmlNode, so the element is used through that interface both for its
    // own children and for joining its parent.
    ComPtr<IXmlNode> node;
    result = created.query(node);
    if (FAILED(result)) return failure_text("QueryInterface(IXmlNode)", result);

    // An empty text makes no text node. Otherwise the text node is appended before any child
    // element, so it comes first among the element's children.
    if (!element.text.empty()) {
      HString data(functions_);
      result = data.assign(xml_text(element.text));
      if (FAILED(result)) return failure_text("WindowsCreateString", result);
      ComPtr<IXmlText> text;
      result = document_->CreateTextNode(data.get(), text.put());
      if (FAILED(result)) return failure_text("CreateTextNode", result);
      ComPtr<IXmlNode> text_node;
      result = text.query(text_node);
      if (FAILED(result)) return failure_text("QueryInterface(IXmlNode)", result);
      ComPtr<IXmlNode> appended;
      result = node->AppendChild(text_node.get(), appended.put());
      if (FAILED(result)) return failure_text("AppendChild(text)", result);
    }

    // The recursion is as deep as the tree. A child's failure returns at once: earlier siblings
    // stay inside node, which is then released without ever joining parent.
    for (const XmlElement& child : element.children) {
      if (std::string failure = append(node.get(), child); !failure.empty()) return failure;
    }

    // The element joins its parent only once it is complete, so a failure never leaves a
    // half-built element under parent.
    ComPtr<IXmlNode> appended;
    result = parent->AppendChild(node.get(), appended.put());
    if (FAILED(result)) return failure_text("AppendChild(" + element.name + ")", result);
    return {};
  }

 private:
  const Functions& functions_;
  IXmlDocument* document_;
};

}  // namespace

Expected<ComPtr<IXmlDocument>> build_xml_document(const Functions& functions,
                                                  const XmlElement& root) {
  HString class_name(functions);
  HRESULT result = class_name.assign(kXmlDocumentClass);
  if (FAILED(result)) return make_error(failure_text("WindowsCreateString", result));
  ComPtr<IInspectable> instance;
  result = functions.activate_instance(class_name.get(), instance.put());
  if (FAILED(result)) {
    return make_error(failure_text("RoActivateInstance(Windows.Data.Xml.Dom.XmlDocument)", result));
  }
  ComPtr<IXmlDocument> document;
  result = instance.query(document);
  if (FAILED(result)) return make_error(failure_text("QueryInterface(IXmlDocument)", result));
  ComPtr<IXmlNode> document_node;
  result = document.query(document_node);
  if (FAILED(result)) return make_error(failure_text("QueryInterface(IXmlNode)", result));

  DocumentBuilder builder(functions, document.get());
  if (std::string failure = builder.append(document_node.get(), root); !failure.empty()) {
    return make_error(std::move(failure));
  }
  return document;
}

}  // namespace zentario::notifications::windows
