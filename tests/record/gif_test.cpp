#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>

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

// What a player shows: each image painted over the ones before (each must ask for that),
// except where it is transparent, on a screen of `width` x `height`.
class Canvas {
 public:
  explicit Canvas(size_t width = ScreenWidth, size_t height = ScreenHeight)
      : width_(width), height_(height), rgb_(width * height) {}

  // Paints image `index`; returns how many GIF frames it stays, its delay in frames of two
  // hundredths.
  int Paint(const GifFileType& gif, int index) {
    const SavedImage& image = gif.SavedImages[index];
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(const_cast<GifFileType*>(&gif), index, &control), GIF_OK);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "image " << index;
    EXPECT_TRUE(control.DelayTime > 0 && control.DelayTime % 2 == 0) << "image " << index;
    const GifImageDesc& desc = image.ImageDesc;
    EXPECT_NE(desc.ColorMap, nullptr) << "image " << index << " has no palette of its own";
    EXPECT_FALSE(desc.Interlace);
    if (!desc.ColorMap) return 0;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int entry = image.RasterBits[y * desc.Width + x];
        if (entry == control.TransparentColor) continue;
        EXPECT_LT(entry, desc.ColorMap->ColorCount) << "image " << index;
        const GifColorType c = desc.ColorMap->Colors[entry];
        const size_t at = size_t(desc.Top + y) * width_ + size_t(desc.Left + x);
        rgb_[at] = {c.Red, c.Green, c.Blue};
      }
    }
    return control.DelayTime / 2;
  }

  // The first pixel of the canvas whose colour differs from that of the frame's pixel under
  // its centre, or -1.
  int FirstDifference(const IdxFrame& frame) const {
    for (size_t i = 0; i < rgb_.size(); ++i) {
      const size_t x = i % width_ * ScreenWidth / width_;
      const size_t y = (2 * (i / width_) + 1) * ScreenHeight / (2 * height_);
      if (rgb_[i] != frame.Colour(y * ScreenWidth + x)) return int(i);
    }
    return -1;
  }

 private:
  size_t width_, height_;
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
  ASSERT_LE(gif->ImageCount, expectedCount);
  EXPECT_TRUE(LoopsForever(gif->SavedImages[0]));
  const GifImageDesc& first = gif->SavedImages[0].ImageDesc;
  EXPECT_EQ(first.Width * first.Height, PictureSize) << "the first image must cover the screen";

  Canvas canvas;
  int k = 0;  // the GIF frame
  for (int image = 0; image < gif->ImageCount; ++image) {
    const int lasting = canvas.Paint(*gif, image);
    ASSERT_GT(lasting, 0) << "image " << image;
    for (const int last = k + lasting; k < last; ++k) {
      const int source = k * 70 / 50 + 1;
      ASSERT_LE(source, presented) << "image " << image << " lasts too long";
      ASSERT_EQ(canvas.FirstDifference(frames[size_t(source - 1)]), -1)
          << "GIF frame " << k << " differs from presented frame " << source;
    }
  }
  EXPECT_EQ(k, expectedCount);
}

INSTANTIATE_TEST_SUITE_P(FrameCounts, GifOfTheShow, ::testing::Values(1, 149, 150));

// With a scale N, the monitor's 4:3 (each picture row 1.2N image rows, as in the screenshots)
// or square pixels. 70 frames: the changed rectangles start and end on many different rows.
struct ScaledCase {
  const char* Options;
  int Width, Height;
};

// Named by its options in the test's name.
void PrintTo(const ScaledCase& c, std::ostream* out) { *out << c.Options; }

class ScaledGif : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledGif, ShowsEachPixelInTheScreenshotsShape) {
  const ScaledCase c = GetParam();
  TempDir dir;
  const std::string run = "--seed 6 --frames 70";
  ASSERT_EQ(testing::RunKepl(run + " --record " + dir / "show.idx"), 0);
  ASSERT_EQ(testing::RunKepl(run + " " + c.Options + " --record " + dir / "show.gif"), 0);
  const std::vector<IdxFrame> frames = testing::ReadIdx(dir / "show.idx");
  const Gif gif = Slurp(dir / "show.gif");
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->SWidth, c.Width);
  ASSERT_EQ(gif->SHeight, c.Height);
  Canvas canvas(size_t(c.Width), size_t(c.Height));
  int k = 0;  // the GIF frame
  for (int image = 0; image < gif->ImageCount; ++image) {
    const GifImageDesc& desc = gif->SavedImages[image].ImageDesc;
    ASSERT_LE(desc.Top + desc.Height, c.Height) << "image " << image;
    for (const int last = k + canvas.Paint(*gif, image); k < last; ++k) {
      ASSERT_EQ(canvas.FirstDifference(frames[size_t(k * 70 / 50)]), -1) << "GIF frame " << k;
    }
  }
  EXPECT_EQ(k, 70 * 50 / 70);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScaledGif,
                         ::testing::Values(ScaledCase{"--scale 1", 320, 240},
                                           ScaledCase{"--scale 3", 960, 720},
                                           ScaledCase{"--scale 2 --aspect square", 640, 400}));

struct Rect {
  int Left, Top, Width, Height;
  bool operator==(const Rect&) const = default;
};

// Records the frames, each presented twice so that every one is a GIF frame of its own (GIF
// frame k shows presented frame k * 1.4 + 1), and decodes the file.
Gif RecordTwice(const TempDir& dir, const std::vector<IdxFrame>& frames) {
  GifRecorder recorder(dir / "frames.gif");
  uint64_t presented = 0;
  for (size_t k = 0; k < frames.size(); ++k) {
    while (presented + 1 < SourceFrame(k, GifFramesPerSecond)) {
      recorder.Frame(frames[k - 1].Pixels, frames[k - 1].Palette);
      ++presented;
    }
    recorder.Frame(frames[k].Pixels, frames[k].Palette);
    ++presented;
  }
  recorder.Finish();
  return Slurp(dir / "frames.gif");
}

TEST(GifRecorder, StoresTheChangedRectangleAndMergesAFrameThatLooksTheSame) {
  Picture picture{};
  Dac dac{};
  struct Step {
    const char* What;
    void (*Change)(Picture&, Dac&);
    Rect Stored;  // 0 wide: the frame before lasts one GIF frame longer
  };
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
      {"nothing changes", [](Picture&, Dac&) {}, {}},
      {"the same colours under another palette",
       [](Picture& p, Dac& d) {
         std::replace(p.begin(), p.end(), uint8_t{8}, uint8_t{9});
         d[9 * 3] = 63;
         d[9 * 3 + 1] = 9;
       },
       {}},
      {"one corner goes dark", [](Picture& p, Dac&) { p[3 * 320 + 5] = 0; }, {5, 3, 1, 1}},
  };
  std::vector<IdxFrame> frames;
  for (const Step& step : steps) {
    step.Change(picture, dac);
    frames.push_back({dac, picture});
  }
  TempDir dir;
  const Gif gif = RecordTwice(dir, frames);
  ASSERT_TRUE(gif);
  Canvas canvas;
  size_t s = 0;
  for (int image = 0; image < gif->ImageCount; ++image, ++s) {
    ASSERT_LT(s, std::size(steps));
    const GifImageDesc& desc = gif->SavedImages[image].ImageDesc;
    EXPECT_EQ((Rect{desc.Left, desc.Top, desc.Width, desc.Height}), steps[s].Stored)
        << steps[s].What;
    const int lasting = canvas.Paint(*gif, image);
    for (int k = 0; k < lasting; ++k, ++s) {
      ASSERT_LT(s, std::size(steps));
      EXPECT_EQ(k == 0, steps[s].Stored.Width != 0) << steps[s].What;
      EXPECT_EQ(canvas.FirstDifference(frames[s]), -1) << steps[s].What;
    }
    --s;
  }
  EXPECT_EQ(s, std::size(steps));
}

// Every image's palette holds just the colours it stores, one entry for each however many
// indices show it, in as few entries as a GIF palette can have.
TEST(GifRecorder, PalettesHoldTheColoursUsedOnce) {
  IdxFrame black{};
  IdxFrame two = black;  // three indices, two colours
  two.Pixels[0] = 1;
  two.Pixels[1] = 2;
  two.Pixels[2] = 3;
  two.Palette[1 * 3] = 63;
  two.Palette[2 * 3 + 1] = 63;
  two.Palette[3 * 3 + 1] = 63;
  IdxFrame five = two;  // every pixel of the first six changed: six indices, five colours
  const uint8_t indices[] = {4, 5, 6, 7, 8, 9};
  std::copy(std::begin(indices), std::end(indices), five.Pixels.begin());
  const uint8_t colours[][3] = {{0, 0, 40}, {0, 0, 0}, {30, 30, 30}, {50, 50, 0}, {50, 50, 0},
                                {63, 63, 63}};
  for (size_t i = 0; i < std::size(indices); ++i) {
    std::copy(std::begin(colours[i]), std::end(colours[i]), &five.Palette[indices[i] * 3]);
  }
  const std::vector<IdxFrame> frames{black, two, five};
  TempDir dir;
  const Gif gif = RecordTwice(dir, frames);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->ImageCount, 3);
  const int entries[] = {2, 2, 8};
  Canvas canvas;
  for (int image = 0; image < 3; ++image) {
    const ColorMapObject* map = gif->SavedImages[image].ImageDesc.ColorMap;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->ColorCount, entries[image]) << "image " << image;
    canvas.Paint(*gif, image);
    EXPECT_EQ(canvas.FirstDifference(frames[size_t(image)]), -1) << "image " << image;
  }
}

// Pixels that keep their colour are transparent where that stores less: across a busy picture,
// but not where a moving dot leaves black behind among black.
TEST(GifRecorder, KeptPixelsAreTransparentWhereThatIsSmaller) {
  IdxFrame busy{};
  for (size_t i = 0; i < busy.Pixels.size(); ++i) busy.Pixels[i] = uint8_t(i * 7 % 127 + 1);
  for (size_t entry = 0; entry < 128; ++entry) {
    busy.Palette[entry * 3] = uint8_t(entry / 2);
    busy.Palette[entry * 3 + 1] = uint8_t(entry % 2 * 40);
  }
  IdxFrame corners = busy;
  corners.Pixels.front() = 200;
  corners.Pixels.back() = 200;
  corners.Palette[200 * 3 + 2] = 63;
  IdxFrame dot{};
  dot.Pixels[10] = 1;
  dot.Palette[1 * 3] = 63;
  IdxFrame moved = dot;
  std::swap(moved.Pixels[10], moved.Pixels[PictureSize - 10]);

  struct Case {
    const char* What;
    IdxFrame Before, After;
    bool Transparent;
  };
  const Case cases[] = {
      {"two corners of a busy picture", busy, corners, true},
      {"a dot moving on black", dot, moved, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Gif gif = RecordTwice(dir, {c.Before, c.After});
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 2) << c.What;
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), 1, &control), GIF_OK);
    EXPECT_EQ(control.TransparentColor != NO_TRANSPARENT_COLOR, c.Transparent) << c.What;
    Canvas canvas;
    canvas.Paint(*gif, 0);
    canvas.Paint(*gif, 1);
    EXPECT_EQ(canvas.FirstDifference(c.After), -1) << c.What;
  }
}

TEST(GifRecorder, ReportsAFileItCannotCreate) {
  TempDir dir;
  EXPECT_THROW(GifRecorder(dir / "missing/show.gif"), std::runtime_error);
}

}  // namespace
}  // namespace kepl
