#include <gtest/gtest.h>

#include <optional>

#include "base/linux/glib_ptr.h"
#include "host/linux/load_recovery.h"

namespace {

namespace glib = zentario::glib;
using zentario::host::LoadFailure;
using zentario::host::linux::classify_load_error;

TEST(LoadErrorClassification, EngineErrorsBecomeReasonsOrAreLeftAlone) {
  struct Case {
    GQuark domain;
    int code;
    bool online;
    std::optional<LoadFailure> expected;
  };
  const Case cases[] = {
      // What WebKitGTK reports for a refused connection and an unknown name.
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, true, LoadFailure::HostUnreachable},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, true, LoadFailure::NameNotResolved},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, true, LoadFailure::TimedOut},
      // What the network library reports when a server never finishes the
      // TLS handshake: a failure to show, not a stop on purpose.
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, true, LoadFailure::TimedOut},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, true, LoadFailure::HostUnreachable},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, true, LoadFailure::Offline},
      {G_IO_ERROR, G_IO_ERROR_FAILED, true, LoadFailure::Other},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, true, LoadFailure::Certificate},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, true, LoadFailure::HostUnreachable},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, true, LoadFailure::Other},
      // Without a network, every real failure says so.
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, false, LoadFailure::Offline},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, false, LoadFailure::Offline},
      // Loads stopped on purpose keep the page as it is, network or not.
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, true, std::nullopt},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, false, std::nullopt},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, true,
       std::nullopt},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, false, std::nullopt},
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK, true, std::nullopt},
  };
  for (const auto& c : cases) {
    const glib::ErrorPtr error(g_error_new_literal(c.domain, c.code, "text"));
    EXPECT_EQ(classify_load_error(*error, c.online), c.expected)
        << g_quark_to_string(c.domain) << " " << c.code << (c.online ? " online" : " offline");
  }
}

// What the engine gives the main frame when the proxy refuses the tunnel:
// the proxy's status with not one header. A server's own answer, even an
// error, always has headers.
TEST(LoadErrorClassification, AProxysRefusalIsToldFromTheServersAnswer) {
  using zentario::host::linux::refused_tunnel_status;
  struct Case {
    const char* address;
    int status;
    std::size_t headers;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"https://app.example/", 403, 0, 403},
      {"https://app.example/", 502, 0, 502},
      {"https://app.example/", 407, 0, 407},  // a sign-in the user declined
      {"https://app.example/", 403, 4, std::nullopt},
      {"https://app.example/", 503, 2, std::nullopt},
      {"https://app.example/", 200, 0, std::nullopt},
      {"https://app.example/", 0, 0, std::nullopt},
      // Without TLS the proxy answers the request itself, with its headers.
      {"http://app.example/", 403, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refused_tunnel_status(c.address, c.status, c.headers), c.expected)
        << c.address << " " << c.status << " " << c.headers;
  }
}

}  // namespace
