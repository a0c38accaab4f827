/*
 * Takes screenshots through the program's command line and through direct calls, then checks the
 * PNG files pixel by pixel. Each file is decoded with libpng into raw palette indices, so the
 * comparison covers the stored indices and palette, not just the colours they give. The expected
 * picture is either the last frame of an .idx recording made with the same seed and frame count,
 * or a synthetic pattern. One shared helper compares both kinds, at any output size.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "record/screenshot.h"
#include "recording_support.h"

namespace kepl {
namespace {

// The GIF and PNG files that the images module makes, linked in.
ImageFiles& Images() {
  // Made on the first call and shared by every later one; the static pointer owns it until the
  // process exits.
  static const std::unique_ptr<ImageFiles> images(kepl_module_images());
  return *images;
}

using testing::IdxFrame;
using testing::TempDir;

// Ok stays false if the file cannot be opened or libpng reports an error. Indices stays empty
// unless the file stores one byte per pixel.
struct DecodedPng {
  bool Ok = false;
  uint32_t Width = 0, Height = 0;
  int BitDepth = 0, ColourType = 0;
  std::vector<std::array<uint8_t, 3>> Palette;
  std::vector<uint8_t> Indices;
};

// libpng's own reader, told to keep the indices as they are stored.
bool ReadPng(std::FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so both structs are created before this point
  // and can be destroyed on either path. What was already stored in `out` remains.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.Width = png_get_image_width(png, info);
  out.Height = png_get_image_height(png, info);
  out.BitDepth = png_get_bit_depth(png, info);
  out.ColourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  // The palette belongs to libpng's structs, so it is copied before they are destroyed. Without a
  // palette, `entries` stays 0 and nothing is copied.
  png_get_PLTE(png, info, &palette, &entries);
  for (int i = 0; i < entries; ++i) {
    out.Palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  }
  // Each row is read straight into Width bytes of Indices; a format with longer rows would write
  // past them.
  if (out.BitDepth == 8 && png_get_rowbytes(png, info) == out.Width) {
    out.Indices.resize(size_t{out.Width} * out.Height);
    for (uint32_t y = 0; y < out.Height; ++y) {
      png_read_row(png, &out.Indices[size_t{y} * out.Width], nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

DecodedPng Decode(const std::string& path) {
  DecodedPng out;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    out.Ok = ReadPng(file, out);
    std::fclose(file);
  }
  return out;
}

// `width` x `height`: 320x200 as presented, 320N x 240N in 4:3, 320N x 200N with square pixels.
void ExpectScreenshotOf(const IdxFrame& frame, const DecodedPng& png, uint32_t width,
                        uint32_t height) {
  ASSERT_TRUE(png.Ok);
  ASSERT_EQ(png.Width, width);
  ASSERT_EQ(png.Height, height);
  EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.BitDepth, 8);
  ASSERT_EQ(png.Palette.size(), 256u);
  // All 256 entries must match, including those that no pixel uses.
  for (size_t i = 0; i < 256; ++i) {
    const std::array<uint8_t, 3> expected{ExpandIntensity(frame.Palette[i * 3]),
                                          ExpandIntensity(frame.Palette[i * 3 + 1]),
                                          ExpandIntensity(frame.Palette[i * 3 + 2])};
    ASSERT_EQ(png.Palette[i], expected) << "palette entry " << i;
  }
  // Nearest neighbour: each output pixel takes the source pixel under its centre.
  for (uint32_t y = 0; y < height; ++y) {
    // At height 240, rows 0 to 5 take source rows 0, 1, 2, 2, 3, 4: row 3 has its centre at 3.5 *
    // 200 / 240 = 2.9. At height 200 each row takes its own.
    const auto sourceY = size_t(std::floor((y + 0.5) * 200.0 / height));
    for (uint32_t x = 0; x < width; ++x) {
      const size_t sourceX = x * 320 / width;
      ASSERT_EQ(png.Indices[size_t{y} * width + x], frame.Pixels[sourceY * 320 + sourceX])
          << "pixel " << x << "," << y;
    }
  }
}

// No value means no --scale option at all, which gives 320x200; a scale of 1 already gives
// 320x240.
class ScreenshotOfTheShow : public ::testing::TestWithParam<std::optional<uint32_t>> {};

TEST_P(ScreenshotOfTheShow, IsTheLastPresentedFrameWithItsPalette) {
  const std::optional<uint32_t> scale = GetParam();
  TempDir dir;
  const std::string run = "--seed 9 --frames 77";
  ASSERT_EQ(testing::RunKepl(run + " --record " + dir / "show.idx"), 0);
  const std::string scaleOption = scale ? " --scale " + std::to_string(*scale) : "";
  ASSERT_EQ(testing::RunKepl(run + " --screenshot " + dir / "last.png" + scaleOption), 0);
  const std::vector<IdxFrame> frames = testing::ReadIdx(dir / "show.idx");
  ASSERT_EQ(frames.size(), 77u);
  const uint32_t n = scale.value_or(1);
  ExpectScreenshotOf(frames.back(), Decode(dir / "last.png"), 320 * n, scale ? 240 * n : 200);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenshotOfTheShow, ::testing::Values(std::nullopt, 1u, 2u, 5u));

// A frame with a different index in every pixel and a distinct colour in every entry.
IdxFrame Pattern() {
  IdxFrame frame{};
  // The index wraps at 256. Neighbours differ by 7 and each row starts 193 further on than the one
  // above, so a shifted or swapped row or column shows up.
  for (size_t i = 0; i < frame.Pixels.size(); ++i) frame.Pixels[i] = uint8_t(i * 7 + i / 320);
  for (size_t i = 0; i < frame.Palette.size(); ++i) frame.Palette[i] = uint8_t(i % 64);
  return frame;
}

// Changes the working directory of the whole process while it lives. Declare it after the TempDir,
// so that it is destroyed first and the old directory is restored before the TempDir goes.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(NamedScreenshot, CarriesSeedAndFrameAndTakesTheFirstFreeName) {
  TempDir dir;
  InDirectory here(dir.Path());
  // With the plain name and -3 taken, the first save must get -2, and the second must step over
  // both -2 and -3 to reach -4.
  const char* const taken[] = {"kepl-seed-7-frame-70.png", "kepl-seed-7-frame-70-3.png"};
  for (const char* name : taken) {
    std::FILE* file = std::fopen(name, "wb");
    std::fputs("keep", file);
    std::fclose(file);
  }
  const IdxFrame frame = Pattern();
  EXPECT_EQ(SaveNamedScreenshot(Images(), frame.Pixels, frame.Palette, 7, 70), "kepl-seed-7-frame-70-2.png");
  EXPECT_EQ(SaveNamedScreenshot(Images(), frame.Pixels, frame.Palette, 7, 70, {2, false}),
            "kepl-seed-7-frame-70-4.png");
  // The largest 32-bit seed must appear as an unsigned number, not as -1.
  EXPECT_EQ(SaveNamedScreenshot(Images(), frame.Pixels, frame.Palette, 4294967295u, 1),
            "kepl-seed-4294967295-frame-1.png");
  // The files that held the names beforehand must keep their contents.
  for (const char* name : taken) {
    EXPECT_EQ(testing::ReadBytes(name), (std::vector<uint8_t>{'k', 'e', 'e', 'p'})) << name;
  }
  ExpectScreenshotOf(frame, Decode("kepl-seed-7-frame-70-2.png"), 320, 200);
  ExpectScreenshotOf(frame, Decode("kepl-seed-7-frame-70-4.png"), 640, 400);
}

TEST(Screenshot, ReportsAFileItCannotCreate) {
  TempDir dir;
  const IdxFrame frame = Pattern();
  EXPECT_THROW(WriteScreenshot(Images(), *ScreenshotTargetOf(dir / "missing/last.png"),
                               frame.Pixels, frame.Palette, {}),
               std::runtime_error);
}

}  // namespace
}  // namespace kepl
