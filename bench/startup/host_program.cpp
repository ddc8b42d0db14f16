// The program's engine host with the main window's settings (profile folder,
// page-script slot, navigation hook, drops, schemes) on the address given as
// the last argument: what start-up costs on top of the yardstick when the
// application itself cannot be pointed at a local page.
#include <cstdio>
#include <cstdlib>

#include "host/engine_host.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  namespace host = zentario::host;
  // Over TLS the bench names its own certificate (see reference.cpp).
  std::optional<host::TrustedCertificate> trusted;
  if (const char* cert = std::getenv("ZENTARIO_BENCH_TRUST_CERT"); cert != nullptr && *cert)
    trusted = host::TrustedCertificate{"app.localhost", cert};
  auto created = host::create_engine_host({"ai.zentario.desktop.bench", trusted});
  if (!created.ok()) {
    std::fprintf(stderr, "%s\n", created.error().c_str());
    return 1;
  }
  host::WindowOptions options;
  options.title = "ZENTARIO AI";
  options.width = 1280;
  options.height = 820;
  options.min_width = 380;
  options.min_height = 560;
  options.address = argv[argc - 1];
  options.page_scripts = {{"window.isZentarioShell = true;", false}};
  options.hooks.navigation = [](const zentario::url::Url&) { return host::NavigationVerdict{}; };
  options.hooks.hand_off = [](const std::string&) {};
  options.hooks.page_message = [](std::shared_ptr<host::WebView>, std::string, zentario::url::Url,
                                  host::PageReply) {};
  options.hooks.ipc_scheme = [](std::shared_ptr<host::WebView>, host::SchemeRequest,
                                host::SchemeResponder respond) {
    respond({404, {}, {}});
  };
  options.hooks.drag = [](const host::DragEvent&) {};
  auto view = (*created)->open_main_window(std::move(options));
  if (!view.ok()) {
    std::fprintf(stderr, "%s\n", view.error().c_str());
    return 1;
  }
  (*created)->run();
  return 0;
}
