// Watches the display server for the page's first frame: a column of the
// screen near its left edge, read back from the X server, shows the page's
// header colour once the page has been painted (kept apart from other code
// because Xlib's macros clash).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zentario::bench {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

class ScreenProbe {
 public:
  // Opens the display named by DISPLAY; the error says why it cannot.
  static std::unique_ptr<ScreenProbe> open(std::string* error);
  ~ScreenProbe();
  ScreenProbe(const ScreenProbe&) = delete;
  ScreenProbe& operator=(const ScreenProbe&) = delete;

  // Whether at least `min_pixels` pixels of the column at x = `column`, from
  // the top of the screen down to `rows`, are within `tolerance` (per channel)
  // of `colour`.
  bool shows(Rgb colour, int tolerance, int column, int rows, int min_pixels);

  int width() const;
  int height() const;
  int depth() const;

 private:
  struct State;
  explicit ScreenProbe(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zentario::bench
