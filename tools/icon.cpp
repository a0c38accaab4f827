// kepl-icon: cuts a square out of a screenshot of the show and scales it to an icon.
//
//   kepl-icon SCREENSHOT.png X Y SIDE SIZE OUT.png
//
// The square SIDE pixels wide at column X, row Y becomes a SIZE x SIZE RGB picture; each
// icon pixel is the average of the screenshot pixels it covers, weighted by how much of each it
// covers, so every size keeps the same picture.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<float> Rgb;  // row-major, three channels a pixel
};

Image ReadPng(const char* path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) throw std::runtime_error(png.message);
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
    throw std::runtime_error(png.message);
  }
  return {int(png.width), int(png.height), std::vector<float>(bytes.begin(), bytes.end())};
}

void WritePng(const Image& image, const char* path) {
  std::vector<png_byte> bytes;
  for (const float value : image.Rgb) bytes.push_back(png_byte(value + 0.5f));
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.Width);
  png.height = png_uint_32(image.Height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path, 0, bytes.data(), 0, nullptr)) {
    throw std::runtime_error(png.message);
  }
}

// The source pixels that output pixel `out` covers, and how much of each, as shares of the
// output pixel, when `from` source pixels become `to` output pixels.
struct Span {
  int First = 0;
  std::vector<float> Weights;
};

Span Covered(int out, int from, int to) {
  const double scale = double(from) / double(to);
  const double begin = out * scale;
  const double end = (out + 1) * scale;
  Span span{int(std::floor(begin)), {}};
  for (int source = span.First; source < from && source < end; ++source) {
    const double covered = std::min(end, source + 1.0) - std::max(begin, double(source));
    span.Weights.push_back(float(covered / scale));
  }
  return span;
}

// The square at (x, y), `side` wide, averaged down (or spread up) to size x size.
Image CutAndScale(const Image& in, int x, int y, int side, int size) {
  if (x < 0 || y < 0 || side <= 0 || x + side > in.Width || y + side > in.Height || size <= 0) {
    throw std::runtime_error("the square does not lie within the screenshot");
  }
  std::vector<Span> spans;
  for (int o = 0; o < size; ++o) spans.push_back(Covered(o, side, size));
  Image out{size, size, std::vector<float>(std::size_t(size) * size * 3, 0.0f)};
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      float* pixel = &out.Rgb[(std::size_t(oy) * size + ox) * 3];
      const Span& rows = spans[std::size_t(oy)];
      const Span& columns = spans[std::size_t(ox)];
      for (std::size_t j = 0; j < rows.Weights.size(); ++j) {
        for (std::size_t i = 0; i < columns.Weights.size(); ++i) {
          const float weight = rows.Weights[j] * columns.Weights[i];
          const std::size_t row = std::size_t(y + rows.First) + j;
          const std::size_t column = std::size_t(x + columns.First) + i;
          const float* source = &in.Rgb[(row * std::size_t(in.Width) + column) * 3];
          for (int c = 0; c < 3; ++c) pixel[c] += weight * source[c];
        }
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: kepl-icon SCREENSHOT.png X Y SIDE SIZE OUT.png\n", stderr);
    return 64;
  }
  try {
    const Image screenshot = ReadPng(argv[1]);
    WritePng(CutAndScale(screenshot, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                         std::atoi(argv[5])),
             argv[6]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kepl-icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
