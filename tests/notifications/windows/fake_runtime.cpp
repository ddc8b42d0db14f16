/*
 * Implements the fake Windows Runtime that the toast poster tests run against.
 * FakeRuntime::functions hands out a table of lambdas that create fake strings, the XML document,
 * the toast factory and the notifier manager. Each creating step first asks fail_if with its step
 * name, so a test can make exactly one named step fail. FakeNode builds an XML tree that the test
 * reads back through document_tree. The factory keeps the last toast in runtime_.toast so the test
 * can fire its events, and FakeNotifier::Show records how many handlers were registered at that
 * moment. Every fake starts with one reference, which its creator either hands to the caller or
 * releases.
 */
#include "fake_runtime.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "base/windows/system_error.h"

namespace zentario::notifications::windows::testing {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

// Turns the BOOL from IsEqualGUID into a bool so the interface checks below read as plain
// conditions.
bool is(REFIID iid, const GUID& wanted) { return IsEqualGUID(iid, wanted) != 0; }

// One node of a fake XML document: the document itself, an element or a
// text. It answers only the interfaces its kind has.
class FakeNode final : public XmlDocumentStub,
                       public XmlNodeStub,
                       public XmlElementStub,
                       public XmlTextStub,
                       public FakeObject {
 public:
  // The kind decides which interfaces QueryInterface answers and whether AppendChild accepts
  // children.
  enum class Kind { Document, Element, Text };
  // For an element the value is its tag, for a text node its data; the document gets an empty
  // value.
  FakeNode(FakeRuntime& runtime, Kind kind, std::wstring value)
      : FakeObject(runtime), kind_(kind), value_(std::move(value)) {}

  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // Every kind answers IUnknown, IInspectable and IXmlNode with the same IXmlNode pointer; the
    // kind-specific interfaces follow.
    if (is(iid, kIidUnknown) || is(iid, kIidInspectable) || is(iid, IXmlNode::kIid)) {
      *object = static_cast<IXmlNode*>(this);
    } else if (kind_ == Kind::Document && is(iid, IXmlDocument::kIid)) {
      *object = static_cast<IXmlDocument*>(this);
    } else if (kind_ == Kind::Element && is(iid, IXmlElement::kIid)) {
      *object = static_cast<IXmlElement*>(this);
    } else if (kind_ == Kind::Text && is(iid, IXmlText::kIid)) {
      *object = static_cast<IXmlText*>(this);
    } else {
      // For example, asking a Text node for IXmlElement ends here, with *object left null.
      return E_NOINTERFACE;
    }
    // On success the caller owns the added reference, as COM requires.
    AddRef();
    return S_OK;
  }

  // The downcast holds only for nodes created by this file, which is every node the fake document
  // ever hands out.
  static FakeNode* from(IXmlNode* node) { return static_cast<FakeNode*>(node); }
  static FakeNode* from(IXmlDocument* document) { return static_cast<FakeNode*>(document); }

  // Document.
  HRESULT STDMETHODCALLTYPE CreateElement(HSTRING tag, IXmlElement** element) override {
    // The new node starts with one reference, which goes straight to the caller.
    if (const HRESULT failure = runtime_.fail_if("CreateElement")) return failure;
    *element = new FakeNode(runtime_, Kind::Element, runtime_.text_of(tag));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateTextNode(HSTRING data, IXmlText** text) override {
    if (const HRESULT failure = runtime_.fail_if("CreateTextNode")) return failure;
    *text = new FakeNode(runtime_, Kind::Text, runtime_.text_of(data));
    return S_OK;
  }

  // Element.
  HRESULT STDMETHODCALLTYPE SetAttribute(HSTRING name, HSTRING value) override {
    // A repeated name overwrites the value in place and keeps its first position. For example,
    // a=1, b=2, a=3 leaves [(a,3),(b,2)].
    if (const HRESULT failure = runtime_.fail_if("SetAttribute")) return failure;
    const std::wstring key = runtime_.text_of(name);
    for (auto& attribute : attributes_) {
      if (attribute.first == key) {
        attribute.second = runtime_.text_of(value);
        return S_OK;
      }
    }
    attributes_.emplace_back(key, runtime_.text_of(value));
    return S_OK;
  }

  // Every node.
  HRESULT STDMETHODCALLTYPE AppendChild(IXmlNode* child, IXmlNode** appended) override {
    // The injected failure is checked before the arguments, so it wins even for an invalid child.
    if (const HRESULT failure = runtime_.fail_if("AppendChild")) return failure;
    // Text nodes cannot take children, and a null child is rejected rather than stored.
    if (child == nullptr || kind_ == Kind::Text) return E_INVALIDARG;
    // A document has one root element.
    if (kind_ == Kind::Document && !children_.empty()) return E_INVALIDARG;
    // Two references are taken: the first is adopted into children_, the second is handed back
    // through appended.
    child->AddRef();
    children_.push_back(ComPtr<IXmlNode>::adopt(child));
    child->AddRef();
    *appended = child;
    return S_OK;
  }

  // Recursively converts this node. Text children are concatenated in order into the element's
  // text, and element children become child elements. For example, <a>x<b/>y</a> gives text "xy"
  // and one child b.
  XmlElement tree() const {
    XmlElement element;
    element.name = zentario::windows::narrow(value_);
    for (const auto& [key, value] : attributes_) {
      element.attributes.emplace_back(zentario::windows::narrow(key),
                                      zentario::windows::narrow(value));
    }
    for (const auto& child : children_) {
      const FakeNode* node = from(child.get());
      if (node->kind_ == Kind::Text) {
        element.text += zentario::windows::narrow(node->value_);
      } else {
        element.children.push_back(node->tree());
      }
    }
    return element;
  }
  // The document's only child is its root; a document with nothing appended yields an empty
  // XmlElement.
  XmlElement root() const {
    return children_.empty() ? XmlElement{} : from(children_.front().get())->tree();
  }

 private:
  Kind kind_;
  std::wstring value_;  // element name or text
  std::vector<std::pair<std::wstring, std::wstring>> attributes_;
  // Owning references, released when the node itself is destroyed.
  std::vector<ComPtr<IXmlNode>> children_;
};

// The notifier returned by the manager; it only checks for null, records the show and can be made
// to fail.
class FakeNotifier final : public ToastNotifierStub, public FakeObject {
 public:
  using FakeObject::FakeObject;
  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!is(iid, kIidUnknown) && !is(iid, kIidInspectable) && !is(iid, IToastNotifier::kIid)) {
      return E_NOINTERFACE;
    }
    *object = static_cast<IToastNotifier*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Show(IToastNotification* toast) override {
    if (toast == nullptr) return E_POINTER;
    if (const HRESULT failure = runtime_.fail_if("Show")) return failure;
    // The cast relies on the toast coming from FakeToastFactory. Counting the handlers at Show
    // lets a test check they were all registered before the toast could raise an event.
    runtime_.record_show(static_cast<FakeToast*>(toast)->registered_handlers());
    return S_OK;
  }
};

class FakeManager final : public ToastNotificationManagerStaticsStub, public FakeObject {
 public:
  using FakeObject::FakeObject;
  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!is(iid, kIidUnknown) && !is(iid, kIidInspectable) &&
        !is(iid, IToastNotificationManagerStatics::kIid)) {
      return E_NOINTERFACE;
    }
    *object = static_cast<IToastNotificationManagerStatics*>(this);
    AddRef();
    return S_OK;
  }
  // The id is recorded before the failure check, so a test sees which id was asked for even when
  // creation is made to fail.
  HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING id,
                                                      IToastNotifier** notifier) override {
    {
      std::lock_guard lock(runtime_.mutex);
      runtime_.notifier_ids.push_back(runtime_.text_of(id));
    }
    if (const HRESULT failure = runtime_.fail_if("CreateToastNotifierWithId")) return failure;
    *notifier = new FakeNotifier(runtime_);
    return S_OK;
  }
};

class FakeToastFactory final : public ToastNotificationFactoryStub, public FakeObject {
 public:
  using FakeObject::FakeObject;
  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!is(iid, kIidUnknown) && !is(iid, kIidInspectable) &&
        !is(iid, IToastNotificationFactory::kIid)) {
      return E_NOINTERFACE;
    }
    *object = static_cast<IToastNotificationFactory*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content,
                                                    IToastNotification** toast) override {
    if (content == nullptr) return E_POINTER;
    if (const HRESULT failure = runtime_.fail_if("CreateToastNotification")) return failure;
    // The toast starts with one reference, which is returned to the caller.
    auto* created = new FakeToast(runtime_, content);
    {
      std::lock_guard lock(runtime_.mutex);
      // A second reference goes into runtime_.toast, which replaces any earlier toast, so the test
      // can fire events after the poster has let go.
      created->AddRef();
      runtime_.toast = ComPtr<FakeToast>::adopt(created);
    }
    *toast = created;
    return S_OK;
  }
};

class FakeActivatedArgs final : public ToastActivatedEventArgsStub, public FakeObject {
 public:
  FakeActivatedArgs(FakeRuntime& runtime, std::wstring argument)
      : FakeObject(runtime), argument_(std::move(argument)) {}
  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!is(iid, kIidUnknown) && !is(iid, kIidInspectable) &&
        !is(iid, IToastActivatedEventArgs::kIid)) {
      return E_NOINTERFACE;
    }
    *object = static_cast<IToastActivatedEventArgs*>(this);
    AddRef();
    return S_OK;
  }
  // Each call makes a new fake string that the caller must free through delete_string; an empty
  // argument yields the null handle.
  HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* arguments) override {
    *arguments = runtime_.make_string(argument_);
    return S_OK;
  }

 private:
  std::wstring argument_;
};

// These args answer no interface at all through QueryInterface, not even IUnknown; callers reach
// get_Reason only through the pointer they were given.
class FakeDismissedArgs final : public ToastDismissedEventArgsStub, public FakeObject {
 public:
  FakeDismissedArgs(FakeRuntime& runtime, ToastDismissalReason reason)
      : FakeObject(runtime), reason_(reason) {}
  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE get_Reason(ToastDismissalReason* reason) override {
    *reason = reason_;
    return S_OK;
  }

 private:
  ToastDismissalReason reason_;
};

// As with the dismissal args, QueryInterface answers nothing and only get_ErrorCode carries data.
class FakeFailedArgs final : public ToastFailedEventArgsStub, public FakeObject {
 public:
  FakeFailedArgs(FakeRuntime& runtime, HRESULT error) : FakeObject(runtime), error_(error) {}
  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* error) override {
    *error = error_;
    return S_OK;
  }

 private:
  HRESULT error_;
};

}  // namespace

// --- FakeRuntime ----------------------------------------------------------

Functions FakeRuntime::functions() {
  // Every lambda captures this, so the runtime must outlive the table and any poster using it.
  Functions table;
  table.initialize = [this](INT32 init_type) {
    // Only the multithreaded type is accepted. Joins are counted only on success, so a test can
    // compare joins against leaves to see that each successful initialize was undone.
    if (init_type != kMultiThreaded) return E_INVALIDARG;
    if (SUCCEEDED(initialize_result)) ++apartment_joins;
    return initialize_result;
  };
  table.uninitialize = [this] { ++apartment_leaves; };
  // Hands out the two statics factories by class name; any other name is treated as unregistered.
  table.get_activation_factory = [this](HSTRING class_id, REFIID iid, void** factory) -> HRESULT {
    *factory = nullptr;
    const std::wstring name = text_of(class_id);
    if (name == L"Windows.UI.Notifications.ToastNotification") {
      if (const HRESULT failure = fail_if("ToastNotification factory")) return failure;
      auto* created = new FakeToastFactory(*this);
      // QueryInterface adds a reference on success, and Release drops the construction reference.
      // On success the caller is left holding the only reference; on failure the object is deleted
      // here.
      const HRESULT result = created->QueryInterface(iid, factory);
      created->Release();
      return result;
    }
    if (name == L"Windows.UI.Notifications.ToastNotificationManager") {
      if (const HRESULT failure = fail_if("ToastNotificationManager factory")) return failure;
      auto* created = new FakeManager(*this);
      const HRESULT result = created->QueryInterface(iid, factory);
      created->Release();
      return result;
    }
    // Unknown classes get class-not-registered (0x80040154), the same code the combase test
    // expects when toast classes are missing.
    return REGDB_E_CLASSNOTREG;
  };
  table.activate_instance = [this](HSTRING class_id, IInspectable** instance) -> HRESULT {
    *instance = nullptr;
    // XmlDocument is the only class that can be activated as an instance.
    if (text_of(class_id) != L"Windows.Data.Xml.Dom.XmlDocument") return REGDB_E_CLASSNOTREG;
    if (const HRESULT failure = fail_if("RoActivateInstance")) return failure;
    *instance = static_cast<IXmlDocument*>(new FakeNode(*this, FakeNode::Kind::Document, L""));
    return S_OK;
  };
  table.create_string = [this](LPCWSTR text, UINT32 length, HSTRING* string) -> HRESULT {
    *string = nullptr;
    if (const HRESULT failure = fail_if("WindowsCreateString")) return failure;
    // A null pointer with zero length is accepted and produces the null handle, like an empty
    // string.
    if (length != 0 && text == nullptr) return E_POINTER;
    *string = make_string(std::wstring_view(text, length));
    return S_OK;
  };
  table.delete_string = [this](HSTRING string) -> HRESULT {
    if (string == nullptr) return S_OK;
    std::lock_guard lock(strings_mutex_);
    // Deleting an unknown handle, or the same handle twice, is counted as a bad delete instead of
    // failing, so leak checks can report it.
    if (strings_.erase(string) == 0) ++bad_string_deletes;
    return S_OK;
  };
  table.string_buffer = [this](HSTRING string, UINT32* length) -> PCWSTR {
    std::lock_guard lock(strings_mutex_);
    const auto found = strings_.find(string);
    // Unknown handles, including null, read as an empty string of length 0.
    if (found == strings_.end()) {
      if (length != nullptr) *length = 0;
      return L"";
    }
    if (length != nullptr) *length = static_cast<UINT32>(found->second.size());
    return found->second.c_str();
  };
  return table;
}

// make_string registers a copy of the text under a fresh handle, until delete_string removes it.
HSTRING FakeRuntime::make_string(std::wstring_view text) {
  // Like the system, the empty string is the null handle.
  if (text.empty()) return nullptr;
  std::lock_guard lock(strings_mutex_);
  // Handles are distinct addresses that are never dereferenced.
  const void* handle =
      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(++next_string_) * 16);
  strings_.emplace(handle, std::wstring(text));
  return static_cast<HSTRING>(const_cast<void*>(handle));
}

std::wstring FakeRuntime::text_of(HSTRING string) {
  if (string == nullptr) return {};
  std::lock_guard lock(strings_mutex_);
  const auto found = strings_.find(string);
  // A handle that is not in the map reads as a marker text, so a test comparing strings sees that
  // the handle was freed or unknown.
  return found == strings_.end() ? L"<not a live string>" : found->second;
}

// Counts strings created and not yet deleted; a test can expect zero once the poster is done.
int FakeRuntime::live_strings() {
  std::lock_guard lock(strings_mutex_);
  return static_cast<int>(strings_.size());
}

// Both fields are written under mutex, and waiters are woken only after the lock is released.
void FakeRuntime::record_show(std::size_t handlers) {
  {
    std::lock_guard lock(mutex);
    ++shows;
    handlers_at_show = handlers;
  }
  shown_.notify_all();
}

void FakeRuntime::wait_for_shows(int count) {
  std::unique_lock lock(mutex);
  // The predicate also covers shows recorded before the wait began and any spurious wakeups.
  shown_.wait(lock, [&] { return shows >= count; });
}

// Valid only for documents made by activate_instance, which are FakeNodes.
XmlElement document_tree(IXmlDocument* document) { return FakeNode::from(document)->root(); }

// --- FakeToast ------------------------------------------------------------

FakeToast::FakeToast(FakeRuntime& runtime, IXmlDocument* content)
    : FakeObject(runtime), content_(content) {
  // The toast keeps its content alive until its destructor releases it.
  content_->AddRef();
}

// Releases the reference that add took for every handler still registered, then the content.
FakeToast::~FakeToast() {
  // Windows drops the handlers of a toast that goes away.
  for (auto& [token, handler] : dismissed_) handler->Release();
  for (auto& [token, handler] : activated_) handler->Release();
  for (auto& [token, handler] : failed_) handler->Release();
  content_->Release();
}

HRESULT FakeToast::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (!is(iid, kIidUnknown) && !is(iid, kIidInspectable) && !is(iid, IToastNotification::kIid)) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IToastNotification*>(this);
  AddRef();
  return S_OK;
}

HRESULT FakeToast::get_Content(IXmlDocument** content) {
  content_->AddRef();
  *content = content_;
  return S_OK;
}

template <typename Handler>
HRESULT FakeToast::add(std::map<INT64, Handler*>& handlers, Handler* handler,
                       EventRegistrationToken* token, const char* step) {
  // Null arguments are rejected before the injected failure is checked.
  if (handler == nullptr || token == nullptr) return E_POINTER;
  if (const HRESULT failure = runtime_.fail_if(step)) return failure;
  // The event source holds the handler by its own delegate interface.
  Handler* held = nullptr;
  // The QueryInterface reference is the one the map keeps and that remove or the destructor
  // releases.
  if (FAILED(handler->QueryInterface(Handler::kIid, reinterpret_cast<void**>(&held)))) {
    return E_NOINTERFACE;
  }
  std::lock_guard lock(mutex_);
  // Tokens start at 1 and rise per toast across all three events, so no two registrations on one
  // toast share a token.
  token->value = next_token_++;
  handlers.emplace(token->value, held);
  return S_OK;
}

template <typename Handler>
HRESULT FakeToast::remove(std::map<INT64, Handler*>& handlers, EventRegistrationToken token) {
  Handler* handler = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto found = handlers.find(token.value);
    // Removing an unknown token, or removing the same token twice, is a quiet success.
    if (found == handlers.end()) return S_OK;
    handler = found->second;
    handlers.erase(found);
  }
  // Release is called after the lock is dropped, so a handler's destruction never runs while
  // mutex_ is held.
  const ULONG left = handler->Release();
  std::lock_guard lock(mutex_);
  // Recording the count lets a test check that removal dropped the last reference (0).
  left_at_removal_.push_back(left);
  return S_OK;
}

template <typename Handler>
std::vector<ComPtr<Handler>> FakeToast::snapshot(std::map<INT64, Handler*>& handlers) {
  std::lock_guard lock(mutex_);
  std::vector<ComPtr<Handler>> copies;
  for (auto& [token, handler] : handlers) {
    handler->AddRef();
    copies.push_back(ComPtr<Handler>::adopt(handler));
  }
  return copies;
}

HRESULT FakeToast::add_Dismissed(IToastDismissedHandler* handler, EventRegistrationToken* token) {
  return add(dismissed_, handler, token, "add_Dismissed");
}
HRESULT FakeToast::remove_Dismissed(EventRegistrationToken token) {
  return remove(dismissed_, token);
}
HRESULT FakeToast::add_Activated(IToastActivatedHandler* handler, EventRegistrationToken* token) {
  return add(activated_, handler, token, "add_Activated");
}
HRESULT FakeToast::remove_Activated(EventRegistrationToken token) {
  return remove(activated_, token);
}
HRESULT FakeToast::add_Failed(IToastFailedHandler* handler, EventRegistrationToken* token) {
  return add(failed_, handler, token, "add_Failed");
}
HRESULT FakeToast::remove_Failed(EventRegistrationToken token) { return remove(failed_, token); }

void FakeToast::fire_activated(std::wstring_view argument) {
  // The args start with one reference that is dropped after every handler has run; a handler that
  // keeps them must AddRef.
  auto* args = new FakeActivatedArgs(runtime_, std::wstring(argument));
  fire_activated_with(static_cast<IToastActivatedEventArgs*>(args));
  args->Release();
}

// Accepting any IInspectable lets a test pass args of the wrong kind, such as FakeOpaqueArgs.
void FakeToast::fire_activated_with(IInspectable* args) {
  for (auto& handler : snapshot(activated_)) handler->Invoke(this, args);
}

void FakeToast::fire_dismissed(ToastDismissalReason reason) {
  auto* args = new FakeDismissedArgs(runtime_, reason);
  for (auto& handler : snapshot(dismissed_)) handler->Invoke(this, args);
  args->Release();
}

void FakeToast::fire_failed(HRESULT error) {
  auto* args = new FakeFailedArgs(runtime_, error);
  for (auto& handler : snapshot(failed_)) handler->Invoke(this, args);
  args->Release();
}

// Sums the handlers of all three events, which is the figure record_show stores at Show.
std::size_t FakeToast::registered_handlers() {
  std::lock_guard lock(mutex_);
  return dismissed_.size() + activated_.size() + failed_.size();
}

std::vector<ULONG> FakeToast::references_left_at_removal() {
  std::lock_guard lock(mutex_);
  return left_at_removal_;
}

HRESULT FakeOpaqueArgs::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  // Only IUnknown and IInspectable are answered, so a request for the activated-args interface
  // gets E_NOINTERFACE.
  if (!is(iid, kIidUnknown) && !is(iid, kIidInspectable)) return E_NOINTERFACE;
  *object = static_cast<IInspectable*>(this);
  AddRef();
  return S_OK;
}

#pragma GCC diagnostic pop

}  // namespace zentario::notifications::windows::testing
