// Builds the system's XML document (Windows.Data.Xml.Dom.XmlDocument) from the
// toast document's element tree, one DOM call at a time: elements, attributes
// and text nodes are created by the document itself, so no markup is ever
// parsed and texts with markup characters stay literal.
#pragma once

#include "base/expected.h"
#include "notifications/windows/winrt_handles.h"
#include "notifications/xml_element.h"

namespace zentario::notifications::windows {

inline constexpr wchar_t kXmlDocumentClass[] = L"Windows.Data.Xml.Dom.XmlDocument";

// A new document whose root element is `root`; the error names the failed step.
Expected<ComPtr<IXmlDocument>> build_xml_document(const Functions& functions,
                                                  const XmlElement& root);

}  // namespace zentario::notifications::windows
