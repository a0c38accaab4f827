/*
 * Turns one picture into a PNG through libpng's simplified API, by one of two routes: enlarged
 * palette indices with the DAC's colours as the colour map, or rgb24 pixels from CrtLook when that
 * look is asked for and is drawn at the image's height. Both routes meet in a single write. The
 * stream is then closed whether or not the write succeeded, and the first error met is returned as
 * text.
 */
#include "record/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/crt_look.h"

namespace kepl {
namespace {

struct Indexed {
  uint32_t Width = ScreenWidth;
  uint32_t Height = ScreenHeight;
  std::vector<uint8_t> Pixels;
};

Indexed Enlarge(const Picture& picture, ImageSize size) {
  if (size.Width() == ScreenWidth && size.Height() == ScreenHeight) {
    return {ScreenWidth, ScreenHeight, {picture.begin(), picture.end()}};
  }
  Indexed out{size.Width(), size.Height(), {}};
  out.Pixels.resize(size_t{out.Width} * out.Height);
  uint8_t* to = out.Pixels.data();
  for (uint32_t y = 0; y < out.Height; ++y) {
    // At scale 2 in 4:3 the image has 480 rows, and row 3 shows picture row 7 * 200 / 960 = 1;
    // columns 0 and 1 both show picture column 0.
    const uint8_t* from = &picture[size_t{size.SourceRow(y)} * ScreenWidth];
    for (uint32_t x = 0; x < out.Width; ++x) *to++ = from[x / size.Scale];
  }
  return out;
}

// The look at the image's size as rgb24: too many colours for a palette.
std::vector<uint8_t> CrtImage(const Picture& picture, const ColourTable& colours, ImageSize size) {
  CrtLook look(size.Width(), size.Height(), Argb8888);
  look.TakeColours(colours);
  std::vector<uint8_t> rgb(size_t{size.Width()} * size.Height() * 3);
  look.DrawRgb24(picture, rgb);
  return rgb;
}

}  // namespace

std::string WritePngFile(std::FILE* file, const Picture& picture, const Dac& dac, ImageSize size,
                         PictureLook look) {
  const ColourTable palette = ColoursOf(dac);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> pixels;
  if (look == PictureLook::Crt && CrtDrawnAt(size.Height())) {
    png.width = size.Width();
    png.height = size.Height();
    png.format = PNG_FORMAT_RGB;
    pixels = CrtImage(picture, palette, size);
  } else {
    Indexed image = Enlarge(picture, size);
    png.width = image.Width;
    png.height = image.Height;
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = DacEntryCount;
    pixels = std::move(image.Pixels);
  }
  const bool written = png_image_write_to_stdio(&png, file, 0, pixels.data(),
                                                png_int_32(PNG_IMAGE_ROW_STRIDE(png)),
                                                palette.data()) != 0;
  // A write the file refused is named by its own error, not libpng's word for it.
  std::string reason = written ? "" : std::ferror(file) ? std::strerror(errno) : png.message;
  png_image_free(&png);
  // Closing flushes what stdio still buffers, so a full disk may show only here; a reason already
  // found is kept.
  if (std::fclose(file) != 0 && reason.empty()) reason = std::strerror(errno);
  return reason;
}

}  // namespace kepl
