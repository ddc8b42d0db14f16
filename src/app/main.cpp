// ZENTARIO AI: the hosted web application in a desktop window. Command-line
// arguments are ignored; every setting is fixed at build time.
#include <cstdlib>

#include "app/app.h"

int main() {
  zentario::Application app;
  // Leaving through exit() keeps the application alive to the end: the web
  // engine, workers and windows are reclaimed with the process instead of
  // being torn down piece by piece.
  std::exit(app.run());
}
