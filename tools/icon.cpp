// kepl-icon: cuts a rectangle out of a screenshot of the show and scales it to an icon.
//
//   kepl-icon SCREENSHOT.png X Y WIDTH HEIGHT SIZE OUT.png|OUT.bmp [bright]
//
// The rectangle WIDTH x HEIGHT at column X, row Y, centred on a black square as wide as its
// longer side, becomes a SIZE x SIZE RGB picture; each icon pixel is the average of the
// pixels it covers, weighted by how much of each it covers, so every size keeps the same
// picture. With "bright", for the small sizes, the rectangle's lit pixels all take its brightest
// colour at full strength and the rest turn black first, so that a letter a few pixels tall
// stays legible. OUT.bmp is the same picture as a 24-bit BMP, the one format SDL reads by itself,
// for the window's icon.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Little-endian fields, bottom row first, each row padded to four bytes, blue before green
// before red.
void WriteBmp(const Image& image, const char* path) {
  const std::size_t rowBytes = (std::size_t(image.Width) * 3 + 3) & ~std::size_t{3};
  const std::size_t dataBytes = rowBytes * std::size_t(image.Height);
  std::vector<unsigned char> bytes;
  const auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back((unsigned char)(value >> (8 * i)));
  };
  bytes.push_back('B');
  bytes.push_back('M');
  put(uint32_t(14 + 40 + dataBytes), 4);
  put(0, 4);
  put(14 + 40, 4);
  put(40, 4);  // BITMAPINFOHEADER
  put(uint32_t(image.Width), 4);
  put(uint32_t(image.Height), 4);
  put(1, 2);   // one plane
  put(24, 2);  // bits a pixel, uncompressed
  put(0, 4);
  put(uint32_t(dataBytes), 4);
  for (int i = 0; i < 4; ++i) put(0, 4);  // resolution and palette unused
  for (int row = image.Height - 1; row >= 0; --row) {
    const std::size_t start = bytes.size();
    for (int column = 0; column < image.Width; ++column) {
      const float* pixel = &image.Rgb[(std::size_t(row) * std::size_t(image.Width) + column) * 3];
      for (int c = 2; c >= 0; --c) bytes.push_back((unsigned char)(pixel[c] + 0.5f));
    }
    bytes.resize(start + rowBytes, 0);
  }
  std::FILE* file = std::fopen(path, "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (!file || std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write the BMP");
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

// The rectangle at (x, y), centred on a black square.
Image Cut(const Image& in, int x, int y, int width, int height) {
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > in.Width ||
      y + height > in.Height) {
    throw std::runtime_error("the rectangle does not lie within the screenshot");
  }
  const int side = std::max(width, height);
  Image out{side, side, std::vector<float>(std::size_t(side) * std::size_t(side) * 3, 0.0f)};
  const int left = (side - width) / 2, top = (side - height) / 2;
  for (int row = 0; row < height; ++row) {
    const std::size_t start = std::size_t(y + row) * std::size_t(in.Width) + std::size_t(x);
    const float* from = &in.Rgb[start * 3];
    std::copy(from, from + std::size_t(width) * 3,
              &out.Rgb[(std::size_t(top + row) * std::size_t(side) + std::size_t(left)) * 3]);
  }
  return out;
}

// Every pixel lit more than a quarter as much as the brightest becomes the brightest one's
// colour at full strength, the others black.
void Brighten(Image& image) {
  const auto lightOf = [&image](std::size_t pixel) {
    return image.Rgb[pixel * 3] + image.Rgb[pixel * 3 + 1] + image.Rgb[pixel * 3 + 2];
  };
  const std::size_t pixels = image.Rgb.size() / 3;
  std::size_t brightest = 0;
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    if (lightOf(pixel) > lightOf(brightest)) brightest = pixel;
  }
  const float threshold = lightOf(brightest) / 4;
  std::vector<float> colour(&image.Rgb[brightest * 3], &image.Rgb[brightest * 3] + 3);
  const float gain = 255.0f / *std::max_element(colour.begin(), colour.end());
  for (float& channel : colour) channel *= gain;
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    const bool lit = lightOf(pixel) > threshold;
    for (std::size_t c = 0; c < 3; ++c) image.Rgb[pixel * 3 + c] = lit ? colour[c] : 0.0f;
  }
}

// The square image averaged down (or spread up) to size x size.
Image Scale(const Image& in, int size) {
  if (size <= 0) throw std::runtime_error("the icon's size must be at least 1");
  const int side = in.Width;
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
          const std::size_t row = std::size_t(rows.First) + j;
          const std::size_t column = std::size_t(columns.First) + i;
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
  const bool bright = argc == 9 && std::string(argv[8]) == "bright";
  if (argc != 8 && !bright) {
    std::fputs("usage: kepl-icon SCREENSHOT.png X Y WIDTH HEIGHT SIZE OUT.png|OUT.bmp [bright]\n",
               stderr);
    return 64;
  }
  try {
    Image cut = Cut(ReadPng(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                    std::atoi(argv[5]));
    if (bright) Brighten(cut);
    const Image icon = Scale(cut, std::atoi(argv[6]));
    const std::string out = argv[7];
    if (out.ends_with(".bmp")) WriteBmp(icon, argv[7]);
    else WritePng(icon, argv[7]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kepl-icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
