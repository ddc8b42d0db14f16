// Test build only: wherever the program trusts its certificate for the
// application host, the same certificate is trusted for the other hosts the
// test server plays (a Supabase project host, a foreign site and a server on
// the internal host's name), so their
// pages load in the window as real HTTPS pages.
#include <webkit2/webkit2.h>

#include <array>

extern "C" {

void __real_webkit_web_context_allow_tls_certificate_for_host(WebKitWebContext* context,
                                                              GTlsCertificate* certificate,
                                                              const gchar* host);

void __wrap_webkit_web_context_allow_tls_certificate_for_host(WebKitWebContext* context,
                                                              GTlsCertificate* certificate,
                                                              const gchar* host) {
  __real_webkit_web_context_allow_tls_certificate_for_host(context, certificate, host);
  constexpr std::array<const char*, 3> kOtherHosts = {"x.supabase.localhost", "other.localhost",
                                                      "zentario.localhost"};
  for (const char* other : kOtherHosts) {
    __real_webkit_web_context_allow_tls_certificate_for_host(context, certificate, other);
  }
}
}
