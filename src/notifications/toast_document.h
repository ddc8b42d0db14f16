// The toast document: the XML that describes one Windows toast.
#pragma once

#include "notifications/toast_request.h"
#include "notifications/xml_element.h"

namespace zentario::notifications {

// toast(duration=short) / visual / binding(template) / text id 1..3, then
// audio (per the sound table) and actions (only with buttons). The binding
// template is "ToastGeneric" for Windows major versions above 6, otherwise
// "ToastText04".
XmlElement build_toast_document(const ToastRequest& request, unsigned windows_major_version);

}  // namespace zentario::notifications
