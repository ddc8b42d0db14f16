/*
 * Reads pixels back from the X root window to tell whether a colour appears in one screen column.
 * open() connects, checks the screen format and keeps the root window's attributes, which width,
 * height, depth and shows() all read. The display stays open until destruction. shows() grabs a
 * one-pixel-wide strip and turns each pixel into 8-bit channels through the visual's masks.
 */
#include "screen_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace zentario::bench {

struct ScreenProbe::State {
  Display* display = nullptr;
  Window root = 0;
  XWindowAttributes root_attributes{};
};

namespace {

// Counts the mask's trailing zero bits, e.g. 0xFF00 gives 8; a zero mask gives 0.
int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1UL) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales the masked field to 0..255. For a 5-bit mask 0xF800, a field of 31 gives 255 and 16 gives
// 16*255/31 = 131.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  const unsigned long value = (pixel & mask) >> shift_of(mask);
  const unsigned long top = mask >> shift_of(mask);
  return static_cast<std::uint8_t>(top == 0 ? 0 : value * 255 / top);
}

}  // namespace

std::unique_ptr<ScreenProbe> ScreenProbe::open(std::string* error) {
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(nullptr);
  if (state->display == nullptr) {
    *error = "cannot open the display (DISPLAY unset or no server)";
    return nullptr;
  }
  state->root = DefaultRootWindow(state->display);
  XGetWindowAttributes(state->display, state->root, &state->root_attributes);
  // Needs at least 24 bits and TrueColor, so each pixel holds its channels directly under the
  // visual's masks.
  if (state->root_attributes.depth < 24 || state->root_attributes.visual->c_class != TrueColor) {
    *error = "the screen needs 24-bit true colour (xvfb-run -s \"-screen 0 1920x1080x24\")";
    XCloseDisplay(state->display);
    return nullptr;
  }
  return std::unique_ptr<ScreenProbe>(new ScreenProbe(std::move(state)));
}

ScreenProbe::ScreenProbe(std::unique_ptr<State> state) : state_(std::move(state)) {}

ScreenProbe::~ScreenProbe() { XCloseDisplay(state_->display); }

int ScreenProbe::width() const { return state_->root_attributes.width; }
int ScreenProbe::height() const { return state_->root_attributes.height; }
int ScreenProbe::depth() const { return state_->root_attributes.depth; }

bool ScreenProbe::shows(Rgb colour, int tolerance, int column, int rows, int min_pixels) {
  // Rows are clamped to the screen height so XGetImage is never asked for more than the root
  // window has.
  rows = std::min(rows, height());
  XImage* image = XGetImage(state_->display, state_->root, column, 0, 1,
                            static_cast<unsigned>(rows), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const Visual* visual = state_->root_attributes.visual;
  int matching = 0;
  // Scanning stops as soon as min_pixels matches are found.
  for (int y = 0; y < rows && matching < min_pixels; ++y) {
    const unsigned long pixel = XGetPixel(image, 0, y);
    const int red = channel(pixel, visual->red_mask);
    const int green = channel(pixel, visual->green_mask);
    const int blue = channel(pixel, visual->blue_mask);
    if (std::abs(red - colour.red) <= tolerance && std::abs(green - colour.green) <= tolerance &&
        std::abs(blue - colour.blue) <= tolerance)
      ++matching;
  }
  XDestroyImage(image);
  return matching >= min_pixels;
}

}  // namespace zentario::bench
