// The benches' yardstick programs trust the certificate that the bench serves
// its page with (named in ZENTARIO_BENCH_TRUST_CERT) for the page's host, as
// the demo build of the program trusts the demo's.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdlib>

namespace zentario::bench {

inline void trust_bench_certificate(WebKitWebContext* context, const char* address) {
  const char* file = std::getenv("ZENTARIO_BENCH_TRUST_CERT");
  if (file == nullptr || *file == '\0') return;
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(file, &error);
  if (certificate == nullptr) {
    g_printerr("bench certificate: %s\n", error->message);
    g_error_free(error);
    return;
  }
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
  if (uri != nullptr) {
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, g_uri_get_host(uri));
    g_uri_unref(uri);
  }
  g_object_unref(certificate);
}

}  // namespace zentario::bench
