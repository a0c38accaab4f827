#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "record/gif_recorder.h"
#include "recording_support.h"

namespace kepl {
namespace {

using testing::IdxFrame;
using testing::TempDir;

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, GifCloser>;

Gif Slurp(const std::string& path) {
  int error = 0;
  Gif gif(DGifOpenFileName(path.c_str(), &error));
  EXPECT_TRUE(gif) << GifErrorString(error);
  if (gif) {
    EXPECT_EQ(DGifSlurp(gif.get()), GIF_OK) << GifErrorString(gif->Error);
  }
  return gif;
}

// What a player shows: each image painted over the ones before (each must ask for that), on a
// screen of 320x200 pixels each `scale` x `scale`.
class Canvas {
 public:
  explicit Canvas(size_t scale = 1) : scale_(scale), rgb_(PictureSize * scale * scale) {}

  void Paint(const GifFileType& gif, int index) {
    const SavedImage& image = gif.SavedImages[index];
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(const_cast<GifFileType*>(&gif), index, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 2) << "image " << index;
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "image " << index;
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    const GifImageDesc& desc = image.ImageDesc;
    ASSERT_NE(desc.ColorMap, nullptr) << "image " << index << " has no palette of its own";
    ASSERT_EQ(desc.ColorMap->ColorCount, 256);
    ASSERT_FALSE(desc.Interlace);
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const GifColorType c = desc.ColorMap->Colors[image.RasterBits[y * desc.Width + x]];
        const size_t at = size_t(desc.Top + y) * ScreenWidth * scale_ + size_t(desc.Left + x);
        rgb_[at] = {c.Red, c.Green, c.Blue};
      }
    }
  }

  // The first pixel of the canvas whose colour differs from the frame's, or -1.
  int FirstDifference(const IdxFrame& frame) const {
    const size_t width = ScreenWidth * scale_;
    for (size_t i = 0; i < rgb_.size(); ++i) {
      const size_t x = i % width / scale_, y = i / width / scale_;
      if (rgb_[i] != frame.Colour(y * ScreenWidth + x)) return int(i);
    }
    return -1;
  }

 private:
  size_t scale_;
  std::vector<std::array<uint8_t, 3>> rgb_;
};

bool LoopsForever(const SavedImage& first) {
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& app = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
        std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3) {
      return data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
  }
  return false;
}

// Frame counts around the end of the show: only the first frame; a GIF frame due just after
// the last presented one; one due exactly on it.
class GifOfTheShow : public ::testing::TestWithParam<int> {};

TEST_P(GifOfTheShow, HoldsThePresentedFramesAt50PerSecondExactly) {
  const int presented = GetParam();
  TempDir dir;
  const std::string run = "--seed 5 --frames " + std::to_string(presented);
  ASSERT_EQ(testing::RunKepl(run + " --record " + dir / "show.idx"), 0);
  ::umask(022);
  ASSERT_EQ(testing::RunKepl(run + " --record " + dir / "show.gif"), 0);
  const std::vector<IdxFrame> frames = testing::ReadIdx(dir / "show.idx");
  ASSERT_EQ(frames.size(), size_t(presented));

  struct stat info {};
  ASSERT_EQ(::stat((dir / "show.gif").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  const Gif gif = Slurp(dir / "show.gif");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->SWidth, ScreenWidth);
  EXPECT_EQ(gif->SHeight, ScreenHeight);
  EXPECT_EQ(gif->SColorMap, nullptr);
  int expectedCount = 0;
  while (expectedCount * 70 / 50 + 1 <= presented) ++expectedCount;
  ASSERT_EQ(gif->ImageCount, expectedCount);
  EXPECT_TRUE(LoopsForever(gif->SavedImages[0]));
  const GifImageDesc& first = gif->SavedImages[0].ImageDesc;
  EXPECT_EQ(first.Width * first.Height, PictureSize) << "the first image must cover the screen";

  Canvas canvas;
  for (int k = 0; k < gif->ImageCount; ++k) {
    ASSERT_NO_FATAL_FAILURE(canvas.Paint(*gif, k));
    const int source = k * 70 / 50 + 1;
    ASSERT_EQ(canvas.FirstDifference(frames[size_t(source - 1)]), -1)
        << "GIF frame " << k << " differs from presented frame " << source;
  }
}

INSTANTIATE_TEST_SUITE_P(FrameCounts, GifOfTheShow, ::testing::Values(1, 149, 150));

TEST(ScaledGif, ShowsEveryPixelAsABlockOfScaleByScale) {
  TempDir dir;
  const std::string run = "--seed 6 --frames 30";
  ASSERT_EQ(testing::RunKepl(run + " --record " + dir / "show.idx"), 0);
  ASSERT_EQ(testing::RunKepl(run + " --scale 3 --record " + dir / "show.gif"), 0);
  const std::vector<IdxFrame> frames = testing::ReadIdx(dir / "show.idx");
  const Gif gif = Slurp(dir / "show.gif");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->SWidth, 3 * ScreenWidth);
  EXPECT_EQ(gif->SHeight, 3 * ScreenHeight);
  Canvas canvas(3);
  for (int k = 0; k < gif->ImageCount; ++k) {
    ASSERT_NO_FATAL_FAILURE(canvas.Paint(*gif, k));
    ASSERT_EQ(canvas.FirstDifference(frames[size_t(k * 70 / 50)]), -1) << "GIF frame " << k;
  }
}

struct Rect {
  int Left, Top, Width, Height;
  bool operator==(const Rect&) const = default;
};

TEST(GifRecorder, StoresOnlyTheRectangleWhoseColoursChanged) {
  Picture picture{};
  Dac dac{};
  struct Step {
    const char* What;
    void (*Change)(Picture&, Dac&);
    Rect Stored;
  };
  // Presented frames 1, 2, 3, 5, 6 become GIF frames 0 to 4; frame 4 is never stored.
  const Step steps[] = {
      {"first frame, all black", [](Picture&, Dac&) {}, {0, 0, 320, 200}},
      {"one pixel lit",
       [](Picture& p, Dac& d) {
         p[20 * 320 + 10] = 7;
         d[7 * 3] = 63;
       },
       {10, 20, 1, 1}},
      {"its colour changes, and an unused one",
       [](Picture&, Dac& d) {
         d[7 * 3 + 1] = 9;
         d[200 * 3] = 5;
       },
       {10, 20, 1, 1}},
      {"skipped frame", [](Picture& p, Dac&) { p.fill(99); }, {}},
      {"same colour through another index, two corners lit",
       [](Picture& p, Dac& d) {
         p.fill(0);
         p[20 * 320 + 10] = 8;
         d[8 * 3] = 63;
         d[8 * 3 + 1] = 9;
         p[3 * 320 + 5] = 1;
         p[190 * 320 + 300] = 1;
         d[1 * 3 + 2] = 40;
       },
       {5, 3, 296, 188}},
      {"nothing changes", [](Picture&, Dac&) {}, {0, 0, 1, 1}},
  };
  TempDir dir;
  GifRecorder recorder(dir / "steps.gif");
  std::vector<IdxFrame> stored;
  for (const Step& step : steps) {
    step.Change(picture, dac);
    recorder.Frame(picture, dac);
    if (step.Stored.Width != 0) stored.push_back({dac, picture});
  }
  recorder.Finish();

  const Gif gif = Slurp(dir / "steps.gif");
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->ImageCount, int(stored.size()));
  Canvas canvas;
  for (int k = 0, s = 0; k < gif->ImageCount; ++k, ++s) {
    if (steps[s].Stored.Width == 0) ++s;
    const GifImageDesc& desc = gif->SavedImages[k].ImageDesc;
    EXPECT_EQ((Rect{desc.Left, desc.Top, desc.Width, desc.Height}), steps[s].Stored)
        << steps[s].What;
    ASSERT_NO_FATAL_FAILURE(canvas.Paint(*gif, k));
    EXPECT_EQ(canvas.FirstDifference(stored[size_t(k)]), -1) << steps[s].What;
  }
}

TEST(GifRecorder, ReportsAFileItCannotCreate) {
  TempDir dir;
  EXPECT_THROW(GifRecorder(dir / "missing/show.gif"), std::runtime_error);
}

}  // namespace
}  // namespace kepl
