// Objects for every declared runtime interface whose methods do nothing but
// note which vtable slot they answer at, numbered as the published interface
// tables number them. The layout test calls each slot and compares; the fakes
// build on these and override what they need.
#pragma once

#include "notifications/windows/winrt_abi.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace zentario::notifications::windows::testing {

// The parameters are listed as types only, so the generated bodies cannot read them; this is what
// lets the layout test call every slot with the object alone. The number is written by hand rather
// than taken from declaration order, so a method declared at the wrong place answers with a number
// different from its position. The override keyword makes the build fail if the name or signature
// matches no virtual in the interface.
#define SLOT(number, method, parameters)                 \
  HRESULT STDMETHODCALLTYPE method parameters override { \
    last_slot = number;                                  \
    return E_NOTIMPL;                                    \
  }

// IUnknown at 0-2, IInspectable at 3-5.
#define UNKNOWN_SLOTS                          \
  SLOT(0, QueryInterface, (REFIID, void**))    \
  ULONG STDMETHODCALLTYPE AddRef() override {  \
    last_slot = 1;                             \
    return 1;                                  \
  }                                            \
  ULONG STDMETHODCALLTYPE Release() override { \
    last_slot = 2;                             \
    return 1;                                  \
  }
// Adds IInspectable's three methods on top of UNKNOWN_SLOTS. There, AddRef and Release answer
// slots 1 and 2 and always return 1 without counting or deleting, because the stubs live on the
// stack.
#define INSPECTABLE_SLOTS                  \
  UNKNOWN_SLOTS                            \
  SLOT(3, GetIids, (ULONG*, IID**))        \
  SLOT(4, GetRuntimeClassName, (HSTRING*)) \
  SLOT(5, GetTrustLevel, (TrustLevel*))

// The interface's own methods run from 6 to 22, which is the 6 + 17 the layout test counts.
struct XmlDocumentStub : IXmlDocument {
  // Each stub needs a field with exactly this name, because the macros assign to last_slot in the
  // enclosing struct. It stays -1 until a slot method runs.
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, get_Doctype, (void**))
  SLOT(7, get_Implementation, (void**))
  SLOT(8, get_DocumentElement, (IXmlElement**))
  SLOT(9, CreateElement, (HSTRING, IXmlElement**))
  SLOT(10, CreateDocumentFragment, (void**))
  SLOT(11, CreateTextNode, (HSTRING, IXmlText**))
  SLOT(12, CreateComment, (HSTRING, void**))
  SLOT(13, CreateProcessingInstruction, (HSTRING, HSTRING, void**))
  SLOT(14, CreateAttribute, (HSTRING, void**))
  SLOT(15, CreateEntityReference, (HSTRING, void**))
  SLOT(16, GetElementsByTagName, (HSTRING, void**))
  SLOT(17, CreateCDataSection, (HSTRING, void**))
  SLOT(18, get_DocumentUri, (HSTRING*))
  SLOT(19, CreateAttributeNS, (IInspectable*, HSTRING, void**))
  SLOT(20, CreateElementNS, (IInspectable*, HSTRING, IXmlElement**))
  SLOT(21, GetElementById, (HSTRING, IXmlElement**))
  SLOT(22, ImportNode, (IXmlNode*, boolean, IXmlNode**))
};

// Runs from 6 to 28. put_Prefix comes after Normalize, away from get_Prefix, so the numbers follow
// the table and not any grouping by name.
struct XmlNodeStub : IXmlNode {
  // Reset to -1 by the layout test before each slot is called.
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, get_NodeValue, (IInspectable**))
  SLOT(7, put_NodeValue, (IInspectable*))
  SLOT(8, get_NodeType, (INT32*))
  SLOT(9, get_NodeName, (HSTRING*))
  SLOT(10, get_ParentNode, (IXmlNode**))
  SLOT(11, get_ChildNodes, (void**))
  SLOT(12, get_FirstChild, (IXmlNode**))
  SLOT(13, get_LastChild, (IXmlNode**))
  SLOT(14, get_PreviousSibling, (IXmlNode**))
  SLOT(15, get_NextSibling, (IXmlNode**))
  SLOT(16, get_Attributes, (void**))
  SLOT(17, HasChildNodes, (boolean*))
  SLOT(18, get_OwnerDocument, (IXmlDocument**))
  SLOT(19, InsertBefore, (IXmlNode*, IXmlNode*, IXmlNode**))
  SLOT(20, ReplaceChild, (IXmlNode*, IXmlNode*, IXmlNode**))
  SLOT(21, RemoveChild, (IXmlNode*, IXmlNode**))
  SLOT(22, AppendChild, (IXmlNode*, IXmlNode**))
  SLOT(23, CloneNode, (boolean, IXmlNode**))
  SLOT(24, get_NamespaceUri, (IInspectable**))
  SLOT(25, get_LocalName, (IInspectable**))
  SLOT(26, get_Prefix, (IInspectable**))
  SLOT(27, Normalize, ())
  SLOT(28, put_Prefix, (IInspectable*))
};

// Runs from 6 to 18, which is the 6 + 13 the layout test expects.
struct XmlElementStub : IXmlElement {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, get_TagName, (HSTRING*))
  SLOT(7, GetAttribute, (HSTRING, HSTRING*))
  SLOT(8, SetAttribute, (HSTRING, HSTRING))
  SLOT(9, RemoveAttribute, (HSTRING))
  SLOT(10, GetAttributeNode, (HSTRING, void**))
  SLOT(11, SetAttributeNode, (void*, void**))
  SLOT(12, RemoveAttributeNode, (void*, void**))
  SLOT(13, GetElementsByTagName, (HSTRING, void**))
  SLOT(14, SetAttributeNS, (IInspectable*, HSTRING, HSTRING))
  SLOT(15, GetAttributeNS, (IInspectable*, HSTRING, HSTRING*))
  SLOT(16, RemoveAttributeNS, (IInspectable*, HSTRING))
  SLOT(17, SetAttributeNodeNS, (void*, void**))
  SLOT(18, GetAttributeNodeNS, (IInspectable*, HSTRING, void**))
};

// Has one method of its own at slot 6, so the layout test calls 7 slots in all.
struct XmlTextStub : IXmlText {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, SplitText, (UINT32, IXmlText**))
};

// Runs from 6 to 8. The poster's notifier request goes through CreateToastNotifierWithId, which
// sits at slot 7.
struct ToastNotificationManagerStaticsStub : IToastNotificationManagerStatics {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, CreateToastNotifier, (IToastNotifier**))
  SLOT(7, CreateToastNotifierWithId, (HSTRING, IToastNotifier**))
  SLOT(8, GetTemplateContent, (INT32, IXmlDocument**))
};

// Runs from 6 to 11. Show is at 6, the first slot after IInspectable's.
struct ToastNotifierStub : IToastNotifier {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, Show, (IToastNotification*))
  SLOT(7, Hide, (IToastNotification*))
  SLOT(8, get_Setting, (INT32*))
  SLOT(9, AddToSchedule, (void*))
  SLOT(10, RemoveFromSchedule, (void*))
  SLOT(11, GetScheduledToastNotifications, (void**))
};

// Has a single method at slot 6, which turns an XML document into a toast.
struct ToastNotificationFactoryStub : IToastNotificationFactory {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, CreateToastNotification, (IXmlDocument*, IToastNotification**))
};

// The add and remove methods come in pairs for Dismissed, Activated and Failed, in that order, at
// slots 9 to 14. Each add method takes the handler type whose identifier the layout test checks.
struct ToastNotificationStub : IToastNotification {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, get_Content, (IXmlDocument**))
  SLOT(7, put_ExpirationTime, (void*))
  SLOT(8, get_ExpirationTime, (void**))
  SLOT(9, add_Dismissed, (IToastDismissedHandler*, EventRegistrationToken*))
  SLOT(10, remove_Dismissed, (EventRegistrationToken))
  SLOT(11, add_Activated, (IToastActivatedHandler*, EventRegistrationToken*))
  SLOT(12, remove_Activated, (EventRegistrationToken))
  SLOT(13, add_Failed, (IToastFailedHandler*, EventRegistrationToken*))
  SLOT(14, remove_Failed, (EventRegistrationToken))
};

// Has one method of its own, at slot 6, giving the 6 + 1 slots the layout test counts.
struct ToastActivatedEventArgsStub : IToastActivatedEventArgs {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, get_Arguments, (HSTRING*))
};

// Its one method, get_Reason, is at slot 6.
struct ToastDismissedEventArgsStub : IToastDismissedEventArgs {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, get_Reason, (ToastDismissalReason*))
};

// Its one method, get_ErrorCode, is at slot 6 and hands back an HRESULT.
struct ToastFailedEventArgsStub : IToastFailedEventArgs {
  int last_slot = -1;
  INSPECTABLE_SLOTS
  SLOT(6, get_ErrorCode, (HRESULT*))
};

#undef INSPECTABLE_SLOTS
#undef UNKNOWN_SLOTS
#undef SLOT

}  // namespace zentario::notifications::windows::testing

#pragma GCC diagnostic pop
