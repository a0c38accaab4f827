// What a test does to a window the way a desktop would: take a picture of what it shows, press
// its close button (the window manager's WM_DELETE_WINDOW request) or look at the pointer; or
// make a window for a screensaver to draw on, as a screensaver's daemon does.
//   x_window shot WINDOW OUT.ppm     writes the window's contents as a binary PPM ("root": the
//                                    root window's)
//   x_window close WINDOW            asks the window to close
//   x_window create WIDTH HEIGHT     maps a window, prints its id as 0x..., keeps it until
//                                    standard input is closed; a line "shrink" on it makes
//                                    the window 1x1, "destroy" destroys it, each answered by
//                                    the same line once done
//   x_window pointer                 prints "shown" or "hidden": whether the pointer has a
//                                    visible pixel where it is now
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

int Channel(unsigned long pixel, unsigned long mask) {
  return int((pixel & mask) >> std::countr_zero(mask)) & 0xFF;
}

int Shot(Display* display, Window window, const char* path) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                            unsigned(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const unsigned char rgb[3] = {uint8_t(Channel(pixel, image->red_mask)),
                                    uint8_t(Channel(pixel, image->green_mask)),
                                    uint8_t(Channel(pixel, image->blue_mask))};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  XDestroyImage(image);
  return std::fclose(out) == 0 ? 0 : 1;
}

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return 1;
  XSync(display, False);
  return 0;
}

int Pointer(Display* display) {
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == nullptr) return 1;
  bool visible = false;
  for (int i = 0; i < int(cursor->width) * int(cursor->height); ++i) {
    visible = visible || (cursor->pixels[i] >> 24) != 0;  // ARGB, one pixel per long
  }
  XFree(cursor);
  std::puts(visible ? "shown" : "hidden");
  return 0;
}

int Create(Display* display, unsigned width, unsigned height) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width,
                                            height, 0, 0, BlackPixel(display, 0));
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (std::strcmp(line, "shrink\n") == 0) XResizeWindow(display, window, 1, 1);
    if (std::strcmp(line, "destroy\n") == 0) XDestroyWindow(display, window);
    XSync(display, False);
    std::fputs(line, stdout);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: x_window shot WINDOW OUT.ppm | x_window close WINDOW | "
               "x_window create WIDTH HEIGHT | x_window pointer\n",
               stderr);
    return 64;
  }
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("x_window: cannot open the display\n", stderr);
    return 69;
  }
  if (std::strcmp(argv[1], "pointer") == 0) return Pointer(display.get());
  if (argc < 3) return 64;
  if (std::strcmp(argv[1], "create") == 0 && argc == 4) {
    return Create(display.get(), unsigned(std::atoi(argv[2])), unsigned(std::atoi(argv[3])));
  }
  const auto window = std::strcmp(argv[2], "root") == 0
                          ? DefaultRootWindow(display.get())
                          : Window(std::strtoul(argv[2], nullptr, 0));
  if (std::strcmp(argv[1], "shot") == 0 && argc == 4) return Shot(display.get(), window, argv[3]);
  if (std::strcmp(argv[1], "close") == 0) return Close(display.get(), window);
  return 64;
}
