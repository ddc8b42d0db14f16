// Runs work on the GLib main context of the user-interface thread.
#pragma once

#include <functional>

#include "host/web_view.h"

namespace zentario::host::linux {

// Queues `work` on the default main context; always later, never inside the
// caller's stack, from any thread.
void post_to_ui(std::function<void()> work);

// Whether the caller is the user-interface thread (the default main context's owner).
bool on_ui_thread();

// Runs `work` at once on the user-interface thread, else posts it there.
void run_on_ui(std::function<void()> work);

class GlibDispatcher final : public UiDispatcher {
 public:
  void post(std::function<void()> work) override { post_to_ui(std::move(work)); }
};

}  // namespace zentario::host::linux
