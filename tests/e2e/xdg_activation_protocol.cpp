// The xdg-activation protocol's client code as wayland-scanner writes it: C
// that is valid C++ as well, compiled here with C linkage beside its header.
#include "xdg-activation-v1-client.h"

// Its hidden-visibility mark comes after the header's declaration.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
extern "C" {
#include "xdg-activation-v1.c"
}
#pragma GCC diagnostic pop
