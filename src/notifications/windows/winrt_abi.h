// The Windows Runtime interfaces the toast poster calls: the XML document
// (Windows.Data.Xml.Dom) and the toast notifier (Windows.UI.Notifications),
// declared by hand at the binary level. Every method keeps its vtable slot:
// IUnknown takes slots 0-2, IInspectable 3-5, so the methods of each runtime
// interface start at slot 6 and those of a delegate (IUnknown only) at 3.
// Methods the poster never calls are declared all the same, with untyped
// pointers, because they hold the slots before the ones it does call.
#pragma once

// windows.h must come before the other system headers.
#include <windows.h>

#include <eventtoken.h>
#include <hstring.h>
#include <inspectable.h>

#include <functional>

// Runtime objects end through Release, never through delete on an interface
// pointer, so the interfaces have no virtual destructor (one would take a
// vtable slot). Classes that implement them repeat this for themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace zentario::notifications::windows {

// A GUID from its textual groups, for the interface identifiers below.
constexpr GUID make_guid(unsigned long data1, unsigned short data2, unsigned short data3,
                         unsigned short data4_high, unsigned long long data4_low) {
  // The last two groups become the eight Data4 bytes, high byte first. For example, data4_high
  // 0x1234 gives 0x12, 0x34, and data4_low 0x0000AABBCCDDEEFF gives 0xAA, 0xBB, 0xCC, 0xDD, 0xEE,
  // 0xFF. Only the low 48 bits of data4_low are used; the shifts and casts drop anything above bit
  // 47.
  return GUID{
      data1,
      data2,
      data3,
      {static_cast<unsigned char>(data4_high >> 8), static_cast<unsigned char>(data4_high),
       static_cast<unsigned char>(data4_low >> 40), static_cast<unsigned char>(data4_low >> 32),
       static_cast<unsigned char>(data4_low >> 24), static_cast<unsigned char>(data4_low >> 16),
       static_cast<unsigned char>(data4_low >> 8), static_cast<unsigned char>(data4_low)}};
}

// Windows.UI.Notifications.ToastDismissalReason.
enum class ToastDismissalReason : INT32 { UserCanceled = 0, ApplicationHidden = 1, TimedOut = 2 };

// Declared ahead because the interfaces below name each other in their signatures: IXmlDocument
// returns IXmlElement and IXmlText before their definitions.
struct IXmlElement;
struct IXmlText;
struct IXmlNode;
struct IXmlDocument;
// IToastNotification is needed early by IToastNotifier::Show and by the three delegates' Invoke
// signatures.
struct IToastNotification;

// Windows.Data.Xml.Dom.XmlDocument's default interface.
struct IXmlDocument : IInspectable {
  // Each kIid must equal the identifier Windows uses for that interface. A single wrong byte makes
  // QueryInterface or RoGetActivationFactory refuse it, so the step fails before any toast is
  // shown.
  static constexpr GUID kIid = make_guid(0xf7f3a506, 0x1e87, 0x42d6, 0xbcfb, 0xb8c809fa5494ULL);
  // The two getters before get_DocumentElement are never called. An out parameter is pointer-sized
  // whatever it points to, so void** keeps the slot layout intact.
  virtual HRESULT STDMETHODCALLTYPE get_Doctype(void** doctype) = 0;                        // 6
  virtual HRESULT STDMETHODCALLTYPE get_Implementation(void** implementation) = 0;          // 7
  virtual HRESULT STDMETHODCALLTYPE get_DocumentElement(IXmlElement** element) = 0;         // 8
  // The builder's only way to make elements. The tag is passed as an HSTRING the caller keeps
  // owning, and the new element comes back with a reference the caller must release, which
  // ComPtr::put arranges.
  virtual HRESULT STDMETHODCALLTYPE CreateElement(HSTRING tag, IXmlElement** element) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE CreateDocumentFragment(void** fragment) = 0;            // 10
  // Removing the unused CreateDocumentFragment above would move this method from slot 11 to 10.
  // Every call through this declaration would then run a different method on the real object.
  virtual HRESULT STDMETHODCALLTYPE CreateTextNode(HSTRING data, IXmlText** text) = 0;      // 11
  virtual HRESULT STDMETHODCALLTYPE CreateComment(HSTRING data, void** comment) = 0;        // 12
  virtual HRESULT STDMETHODCALLTYPE CreateProcessingInstruction(HSTRING target, HSTRING data,
                                                                void** instruction) = 0;     // 13
  virtual HRESULT STDMETHODCALLTYPE CreateAttribute(HSTRING name, void** attribute) = 0;     // 14
  virtual HRESULT STDMETHODCALLTYPE CreateEntityReference(HSTRING name, void** entity) = 0;  // 15
  virtual HRESULT STDMETHODCALLTYPE GetElementsByTagName(HSTRING tag, void** list) = 0;      // 16
  virtual HRESULT STDMETHODCALLTYPE CreateCDataSection(HSTRING data, void** section) = 0;    // 17
  virtual HRESULT STDMETHODCALLTYPE get_DocumentUri(HSTRING* uri) = 0;                       // 18
  virtual HRESULT STDMETHODCALLTYPE CreateAttributeNS(IInspectable* namespace_uri, HSTRING name,
                                                      void** attribute) = 0;  // 19
  virtual HRESULT STDMETHODCALLTYPE CreateElementNS(IInspectable* namespace_uri, HSTRING name,
                                                    IXmlElement** element) = 0;             // 20
  virtual HRESULT STDMETHODCALLTYPE GetElementById(HSTRING id, IXmlElement** element) = 0;  // 21
  virtual HRESULT STDMETHODCALLTYPE ImportNode(IXmlNode* node, boolean deep,
                                               IXmlNode** imported) = 0;  // 22
};

// What every node of the document has; obtained from an element, a text or
// the document by QueryInterface.
struct IXmlNode : IInspectable {
  // In these declarations elements, texts and the document do not inherit IXmlNode, so reaching
  // AppendChild always takes a QueryInterface for this identifier.
  static constexpr GUID kIid = make_guid(0x1c741d59, 0x2122, 0x47d5, 0xa856, 0x83f3d4214875ULL);
  virtual HRESULT STDMETHODCALLTYPE get_NodeValue(IInspectable** value) = 0;         // 6
  virtual HRESULT STDMETHODCALLTYPE put_NodeValue(IInspectable* value) = 0;          // 7
  virtual HRESULT STDMETHODCALLTYPE get_NodeType(INT32* type) = 0;                   // 8
  virtual HRESULT STDMETHODCALLTYPE get_NodeName(HSTRING* name) = 0;                 // 9
  virtual HRESULT STDMETHODCALLTYPE get_ParentNode(IXmlNode** parent) = 0;           // 10
  virtual HRESULT STDMETHODCALLTYPE get_ChildNodes(void** children) = 0;             // 11
  virtual HRESULT STDMETHODCALLTYPE get_FirstChild(IXmlNode** child) = 0;            // 12
  virtual HRESULT STDMETHODCALLTYPE get_LastChild(IXmlNode** child) = 0;             // 13
  virtual HRESULT STDMETHODCALLTYPE get_PreviousSibling(IXmlNode** sibling) = 0;     // 14
  virtual HRESULT STDMETHODCALLTYPE get_NextSibling(IXmlNode** sibling) = 0;         // 15
  virtual HRESULT STDMETHODCALLTYPE get_Attributes(void** attributes) = 0;           // 16
  virtual HRESULT STDMETHODCALLTYPE HasChildNodes(boolean* has_children) = 0;        // 17
  virtual HRESULT STDMETHODCALLTYPE get_OwnerDocument(IXmlDocument** document) = 0;  // 18
  virtual HRESULT STDMETHODCALLTYPE InsertBefore(IXmlNode* child, IXmlNode* reference,
                                                 IXmlNode** inserted) = 0;  // 19
  virtual HRESULT STDMETHODCALLTYPE ReplaceChild(IXmlNode* child, IXmlNode* reference,
                                                 IXmlNode** previous) = 0;                  // 20
  virtual HRESULT STDMETHODCALLTYPE RemoveChild(IXmlNode* child, IXmlNode** removed) = 0;   // 21
  // This is the only IXmlNode method the builder calls. The sixteen methods declared before it
  // hold slots 6 to 21 so that it lands at 22.
  virtual HRESULT STDMETHODCALLTYPE AppendChild(IXmlNode* child, IXmlNode** appended) = 0;  // 22
  virtual HRESULT STDMETHODCALLTYPE CloneNode(boolean deep, IXmlNode** clone) = 0;          // 23
  virtual HRESULT STDMETHODCALLTYPE get_NamespaceUri(IInspectable** uri) = 0;               // 24
  virtual HRESULT STDMETHODCALLTYPE get_LocalName(IInspectable** name) = 0;                 // 25
  virtual HRESULT STDMETHODCALLTYPE get_Prefix(IInspectable** prefix) = 0;                  // 26
  virtual HRESULT STDMETHODCALLTYPE Normalize() = 0;                                        // 27
  virtual HRESULT STDMETHODCALLTYPE put_Prefix(IInspectable* prefix) = 0;                   // 28
};

// Windows.Data.Xml.Dom.XmlElement's default interface.
struct IXmlElement : IInspectable {
  static constexpr GUID kIid = make_guid(0x2dfb8a1f, 0x6b10, 0x4ef8, 0x9f83, 0xefcce8faec37ULL);
  virtual HRESULT STDMETHODCALLTYPE get_TagName(HSTRING* tag) = 0;                             // 6
  virtual HRESULT STDMETHODCALLTYPE GetAttribute(HSTRING name, HSTRING* value) = 0;            // 7
  // The name and value are HSTRINGs the caller still owns after the call. The builder deletes both
  // through HString when each loop pass ends.
  virtual HRESULT STDMETHODCALLTYPE SetAttribute(HSTRING name, HSTRING value) = 0;             // 8
  virtual HRESULT STDMETHODCALLTYPE RemoveAttribute(HSTRING name) = 0;                         // 9
  virtual HRESULT STDMETHODCALLTYPE GetAttributeNode(HSTRING name, void** attribute) = 0;      // 10
  virtual HRESULT STDMETHODCALLTYPE SetAttributeNode(void* attribute, void** previous) = 0;    // 11
  virtual HRESULT STDMETHODCALLTYPE RemoveAttributeNode(void* attribute, void** removed) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE GetElementsByTagName(HSTRING tag, void** list) = 0;        // 13
  virtual HRESULT STDMETHODCALLTYPE SetAttributeNS(IInspectable* namespace_uri, HSTRING name,
                                                   HSTRING value) = 0;  // 14
  virtual HRESULT STDMETHODCALLTYPE GetAttributeNS(IInspectable* namespace_uri, HSTRING name,
                                                   HSTRING* value) = 0;  // 15
  virtual HRESULT STDMETHODCALLTYPE RemoveAttributeNS(IInspectable* namespace_uri,
                                                      HSTRING name) = 0;                       // 16
  virtual HRESULT STDMETHODCALLTYPE SetAttributeNodeNS(void* attribute, void** previous) = 0;  // 17
  virtual HRESULT STDMETHODCALLTYPE GetAttributeNodeNS(IInspectable* namespace_uri, HSTRING name,
                                                       void** attribute) = 0;  // 18
};

// Windows.Data.Xml.Dom.XmlText's default interface.
struct IXmlText : IInspectable {
  // The builder never calls SplitText. It only queries a text node for IXmlNode so that it can
  // append it.
  static constexpr GUID kIid = make_guid(0xf931a4cb, 0x308d, 0x4760, 0xa1d5, 0x43b67450ac7eULL);
  virtual HRESULT STDMETHODCALLTYPE SplitText(UINT32 offset, IXmlText** second_part) = 0;  // 6
};

// Windows.UI.Notifications.ToastNotificationManager's statics.
struct IToastNotifier;
// This is not an instance interface. The poster obtains it from RoGetActivationFactory on the
// manager class, asking for this identifier.
struct IToastNotificationManagerStatics : IInspectable {
  static constexpr GUID kIid = make_guid(0x50ac103f, 0xd235, 0x4598, 0xbbef, 0x98fe4d1a3ad4ULL);
  // CreateToastNotifier is never called, but it must come before CreateToastNotifierWithId so that
  // the poster's call lands on slot 7.
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** notifier) = 0;  // 6
  // The poster passes the request's identity here, or PowerShell's when the request names none.
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING application_id,
                                                              IToastNotifier** notifier) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE GetTemplateContent(INT32 type,
                                                       IXmlDocument** content) = 0;  // 8
};

// The manager makes it for one identity. The poster calls only Show, at slot 6.
struct IToastNotifier : IInspectable {
  static constexpr GUID kIid = make_guid(0x75927b93, 0x03f3, 0x41ec, 0x91d3, 0x6e5bac1b38e7ULL);
  // A successful Show only means the toast was handed over. How it ends arrives later through the
  // toast's events.
  virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* toast) = 0;              // 6
  virtual HRESULT STDMETHODCALLTYPE Hide(IToastNotification* toast) = 0;              // 7
  virtual HRESULT STDMETHODCALLTYPE get_Setting(INT32* setting) = 0;                  // 8
  // Scheduled toasts are typed void* because the poster never passes one.
  virtual HRESULT STDMETHODCALLTYPE AddToSchedule(void* scheduled) = 0;               // 9
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSchedule(void* scheduled) = 0;          // 10
  virtual HRESULT STDMETHODCALLTYPE GetScheduledToastNotifications(void** list) = 0;  // 11
};

// Windows.UI.Notifications.ToastNotification's activation factory.
struct IToastNotificationFactory : IInspectable {
  // This is the toast class's activation factory. CreateToastNotification wraps a finished XML
  // document in a new toast.
  static constexpr GUID kIid = make_guid(0x04124b20, 0x82c6, 0x4229, 0xb109, 0xfd9ed4662b53ULL);
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content,
                                                            IToastNotification** toast) = 0;  // 6
};

// Declared ahead because IToastNotification's add_ methods take them before their definitions
// below.
struct IToastDismissedHandler;
struct IToastActivatedHandler;
struct IToastFailedHandler;

// Windows.UI.Notifications.ToastNotification's default interface. Its events
// come in the order Dismissed, Activated, Failed.
struct IToastNotification : IInspectable {
  // Each add_ writes a token that only its matching remove_ accepts. HandlerRegistration keeps one
  // token per event and removes exactly those it added.
  static constexpr GUID kIid = make_guid(0x997e2675, 0x059e, 0x4e60, 0x8b06, 0x1760917c8b80ULL);
  virtual HRESULT STDMETHODCALLTYPE get_Content(IXmlDocument** content) = 0;  // 6
  // Expiration times are typed void* because the poster neither sets nor reads them.
  virtual HRESULT STDMETHODCALLTYPE put_ExpirationTime(void* time) = 0;       // 7
  virtual HRESULT STDMETHODCALLTYPE get_ExpirationTime(void** time) = 0;      // 8
  virtual HRESULT STDMETHODCALLTYPE add_Dismissed(IToastDismissedHandler* handler,
                                                  EventRegistrationToken* token) = 0;    // 9
  virtual HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken token) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE add_Activated(IToastActivatedHandler* handler,
                                                  EventRegistrationToken* token) = 0;    // 11
  virtual HRESULT STDMETHODCALLTYPE remove_Activated(EventRegistrationToken token) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE add_Failed(IToastFailedHandler* handler,
                                               EventRegistrationToken* token) = 0;    // 13
  virtual HRESULT STDMETHODCALLTYPE remove_Failed(EventRegistrationToken token) = 0;  // 14
};

// The Activated event's argument object answers this by QueryInterface.
struct IToastActivatedEventArgs : IInspectable {
  // The Activated handler receives a plain IInspectable* and asks it for this identifier before
  // reading the arguments.
  static constexpr GUID kIid = make_guid(0xe3bf92f3, 0xc197, 0x436f, 0x8265, 0x0625824f8dacULL);
  // The string comes back as an HSTRING the caller must delete. The handler takes it through
  // HString::put, so it is deleted once the outcome has its narrowed copy.
  virtual HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* arguments) = 0;  // 6
};

struct IToastDismissedEventArgs : IInspectable {
  // get_Reason reports a ToastDismissalReason, whose INT32 underlying type keeps the out parameter
  // the size the runtime writes.
  static constexpr GUID kIid = make_guid(0x3f89d935, 0xd9cb, 0x4538, 0xa0f0, 0xffe7659938f8ULL);
  virtual HRESULT STDMETHODCALLTYPE get_Reason(ToastDismissalReason* reason) = 0;  // 6
};

struct IToastFailedEventArgs : IInspectable {
  static constexpr GUID kIid = make_guid(0x35176862, 0xcfd4, 0x44f8, 0xad64, 0xf500fd896c3bULL);
  // The Failed handler reads the code here. It falls back to E_FAIL when the arguments are null or
  // this call itself fails.
  virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* error) = 0;  // 6
};

// The three event delegates, TypedEventHandler<ToastNotification, args>;
// the program implements them.
struct IToastActivatedHandler : IUnknown {
  // Each delegate has its own identifier, because each is a different instance of
  // TypedEventHandler.
  static constexpr GUID kIid = make_guid(0xab54de2d, 0x97d9, 0x5528, 0xb6ad, 0x105afe156530ULL);
  // Unlike the other two delegates, args here is an untyped IInspectable*, so its handler must
  // query it for IToastActivatedEventArgs.
  virtual HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* sender,
                                           IInspectable* args) = 0;  // 3
};

struct IToastDismissedHandler : IUnknown {
  static constexpr GUID kIid = make_guid(0x61c2402f, 0x0ed0, 0x5a18, 0xab69, 0x59f4aa99a368ULL);
  virtual HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* sender,
                                           IToastDismissedEventArgs* args) = 0;  // 3
};

struct IToastFailedHandler : IUnknown {
  static constexpr GUID kIid = make_guid(0x95e3e803, 0xc969, 0x5e3a, 0x9753, 0xea2ad22a9a33ULL);
  virtual HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* sender,
                                           IToastFailedEventArgs* args) = 0;  // 3
};

// IUnknown, IInspectable and IAgileObject (the last marks an object that any apartment
// may call directly, as the event handlers must be).
inline constexpr GUID kIidUnknown =
    make_guid(0x00000000, 0x0000, 0x0000, 0xc000, 0x000000000046ULL);
inline constexpr GUID kIidInspectable =
    make_guid(0xaf86e2e0, 0xb12d, 0x4c6a, 0x9c5a, 0xd7aa65101e90ULL);
// EventHandler answers this identifier itself before falling back to ComObject's QueryInterface.
inline constexpr GUID kIidAgileObject =
    make_guid(0x94ea2b94, 0xe9cc, 0x49e0, 0xc0ff, 0xee64ca8f5b90ULL);

// The runtime's entry points (combase.dll), as a table so that tests can put
// fakes of their own in their place.
struct Functions {
  // Every entry must be set before use, because calling an empty std::function throws
  // std::bad_function_call.
  std::function<HRESULT(INT32 init_type)> initialize;  // RoInitialize
  // ApartmentScope calls this only after initialize succeeded, once for each such success.
  std::function<void()> uninitialize;                  // RoUninitialize
  // The poster's activation_factory passes the interface's kIid here, for the toast class and the
  // manager class.
  std::function<HRESULT(HSTRING class_id, REFIID iid, void** factory)>
      get_activation_factory;  // RoGetActivationFactory
  // The XML builder's only way to create the document object.
  std::function<HRESULT(HSTRING class_id, IInspectable** instance)>
      activate_instance;  // RoActivateInstance
  // length counts UTF-16 units without a terminator. HString passes the size of its wstring_view
  // here.
  std::function<HRESULT(LPCWSTR text, UINT32 length, HSTRING* string)>
      create_string;                                                    // WindowsCreateString
  // HString calls this once for each string it holds, since reset clears the handle first.
  std::function<HRESULT(HSTRING string)> delete_string;                 // WindowsDeleteString
  // HString::view treats a null return as an empty string.
  std::function<PCWSTR(HSTRING string, UINT32* length)> string_buffer;  // WindowsGetStringRawBuffer
};

// ApartmentScope passes this on every post.
inline constexpr INT32 kMultiThreaded = 1;  // RO_INIT_MULTITHREADED

}  // namespace zentario::notifications::windows

#pragma GCC diagnostic pop
