#include "record/gif_recorder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "record/frame_file.h"

namespace kepl {
namespace {

constexpr int DelayHundredths = 100 / GifFramesPerSecond;
// The longest delay a graphics control extension holds, in hundredths, of whole GIF frames.
constexpr int MaxDelay = 65535 / DelayHundredths * DelayHundredths;
constexpr int ColourResolution = 8;
constexpr uint8_t Trailer = 0x3B;

// The colour of every palette index as one number (the header's ColourKeys).
using Keys = std::array<uint32_t, DacEntryCount>;

bool SameColours(const Picture& before, const Keys& beforeKeys, const Picture& now,
                 const Keys& nowKeys) {
  for (size_t i = 0; i < now.size(); ++i) {
    if (beforeKeys[before[i]] != nowKeys[now[i]]) return false;
  }
  return true;
}

Keys KeysOf(const Dac& dac) {
  const ColourTable colours = ColoursOf(dac);
  Keys keys{};
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i] = uint32_t{colours[i].R} << 16 | uint32_t{colours[i].G} << 8 | colours[i].B;
  }
  return keys;
}

struct MapFreer {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The colours an image stores, each once however many indices show it, in one fixed order.
struct ImagePalette {
  std::vector<uint32_t> Colours;              // sorted keys
  std::array<uint8_t, DacEntryCount> EntryOf{};  // the entry of each used index
};

ImagePalette PaletteOf(const std::array<bool, DacEntryCount>& used, const Keys& keys) {
  ImagePalette palette;
  for (size_t i = 0; i < used.size(); ++i) {
    if (used[i]) palette.Colours.push_back(keys[i]);
  }
  std::vector<uint32_t>& colours = palette.Colours;
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  for (size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) continue;
    const auto at = std::lower_bound(colours.begin(), colours.end(), keys[i]);
    palette.EntryOf[i] = uint8_t(at - colours.begin());
  }
  return palette;
}

// A GIF palette holds a power of two entries, at least two; those past the colours are black.
std::unique_ptr<ColorMapObject, MapFreer> ColourMapOf(const std::vector<uint32_t>& colours,
                                                      int entries) {
  int size = 2;
  while (size < entries) size *= 2;
  std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(size, nullptr));
  if (!map) throw std::bad_alloc();
  for (size_t entry = 0; entry < colours.size(); ++entry) {
    const uint32_t key = colours[entry];
    map->Colors[entry] = {uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)};
  }
  return map;
}

}  // namespace

void GifRecorder::GifCloser::operator()(GifFileType* gif) const {
  int error = 0;
  EGifCloseFile(gif, &error);
}

GifRecorder::GifRecorder(const std::string& path, ImageSize size)
    : path_(path), size_(size), line_(size.Width()), file_(path), fd_(file_.Fd()) {
  WriteHeader();
}

void GifRecorder::WriteHeader() {
  pending_.reserve(size_t(PictureSize) * 2);
  int error = 0;
  gif_.reset(EGifOpen(this, &GifRecorder::Write, &error));
  if (!gif_) Fail(GifErrorString(error));
  EGifSetGifVersion(gif_.get(), true);
  Check(EGifPutScreenDesc(gif_.get(), int(size_.Width()), int(size_.Height()), ColourResolution,
                          0, nullptr));
  // The application extension that makes players loop forever (a repeat count of 0).
  static const uint8_t loopForever[3] = {1, 0, 0};
  Check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE));
  Check(EGifPutExtensionBlock(gif_.get(), 11, "NETSCAPE2.0"));
  Check(EGifPutExtensionBlock(gif_.get(), sizeof loopForever, loopForever));
  Check(EGifPutExtensionTrailer(gif_.get()));
  WritePending();
  endBefore_ = end_;  // the frames are cut back no further than the header
}

GifRecorder::~GifRecorder() = default;

void GifRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  ++framesSeen_;
  if (framesSeen_ != SourceFrame(gifFramesDue_, GifFramesPerSecond)) return;
  ++gifFramesDue_;
  const ColourKeys keys = KeysOf(dac);
  if (heldDelay_ != 0 && heldDelay_ + DelayHundredths <= MaxDelay &&
      SameColours(*held_.Pixels, held_.Keys, videoMemory, keys)) {
    heldDelay_ += DelayHundredths;
    return;
  }
  if (heldDelay_ != 0) WriteHeld();
  *held_.Pixels = videoMemory;
  held_.Keys = keys;
  heldDelay_ = DelayHundredths;
}

void GifRecorder::WriteHeld() {
  Rect rect{0, 0, ScreenWidth, ScreenHeight};  // the first image covers the screen
  if (anyShown_) rect = ChangedRect();
  const size_t opaqueStart = pending_.size();
  EncodeImage(rect, false);  // always possible: the picture has at most 256 colours
  // Earlier images stay where this one is transparent, so the first one cannot be. The
  // transparent one is tried only when it breaks the rows into fewer runs: the stars and the
  // logo leave black behind them, which would be pixels of their own amid the transparent ones.
  const size_t transparentStart = pending_.size();
  if (anyShown_ && TransparencyMayHelp(rect) && EncodeImage(rect, true)) {
    const size_t transparentSize = pending_.size() - transparentStart;
    if (transparentSize < transparentStart - opaqueStart) {
      pending_.erase(pending_.begin() + std::ptrdiff_t(opaqueStart),
                     pending_.begin() + std::ptrdiff_t(transparentStart));
    } else {
      pending_.resize(transparentStart);
    }
  }
  WritePending();
  std::swap(shown_, held_);
  anyShown_ = true;
  heldDelay_ = 0;
}

bool GifRecorder::Keeps(size_t at) const {
  return shown_.Keys[(*shown_.Pixels)[at]] == held_.Keys[(*held_.Pixels)[at]];
}

// 1x1 when nothing changes, since a GIF image cannot be empty.
GifRecorder::Rect GifRecorder::ChangedRect() const {
  int left = ScreenWidth, right = -1, top = ScreenHeight, bottom = -1;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (Keeps(size_t(y) * ScreenWidth + size_t(x))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Runs of one colour, or of kept pixels, along the rect's rows in the order they are stored.
bool GifRecorder::TransparencyMayHelp(const Rect& rect) const {
  constexpr uint32_t Kept = 1u << 24;  // no colour's key
  uint32_t opaqueLast = Kept, transparentLast = Kept;
  int opaqueRuns = 0, transparentRuns = 0;
  for (int y = rect.Top; y < rect.Top + rect.Height; ++y) {
    for (int x = rect.Left; x < rect.Left + rect.Width; ++x) {
      const size_t at = size_t(y) * ScreenWidth + size_t(x);
      const uint32_t colour = held_.Keys[(*held_.Pixels)[at]];
      const uint32_t stored = Keeps(at) ? Kept : colour;
      opaqueRuns += colour != opaqueLast;
      transparentRuns += stored != transparentLast;
      opaqueLast = colour;
      transparentLast = stored;
    }
  }
  return transparentRuns < opaqueRuns;
}

bool GifRecorder::EncodeImage(const Rect& rect, bool transparent) {
  const Picture& pixels = *held_.Pixels;
  const auto keeps = [&](size_t at) { return transparent && Keeps(at); };
  std::array<bool, DacEntryCount> used{};
  int kept = 0;
  for (int y = rect.Top; y < rect.Top + rect.Height; ++y) {
    for (int x = rect.Left; x < rect.Left + rect.Width; ++x) {
      const size_t at = size_t(y) * ScreenWidth + size_t(x);
      if (keeps(at)) {
        ++kept;
      } else {
        used[pixels[at]] = true;
      }
    }
  }
  const ImagePalette palette = PaletteOf(used, held_.Keys);
  const auto transparentIndex = int(palette.Colours.size());  // after the colours
  if (transparent && (kept == 0 || transparentIndex == DacEntryCount)) return false;

  // Earlier images stay where this one does not paint.
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, heldDelay_,
                               transparent ? transparentIndex : NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension));
  const auto map = ColourMapOf(palette.Colours, transparentIndex + (transparent ? 1 : 0));
  // The image rows that show the rect's picture rows, as the screenshots have them.
  const auto n = size_t(size_.Scale);
  const auto top = int(size_.FirstRow(uint32_t(rect.Top)));
  const auto bottom = int(size_.FirstRow(uint32_t(rect.Top + rect.Height)));
  const int width = rect.Width * int(n);
  Check(EGifPutImageDesc(gif_.get(), rect.Left * int(n), top, width, bottom - top, false,
                         map.get()));
  for (int y = rect.Top; y < rect.Top + rect.Height; ++y) {
    for (size_t x = 0; x < size_t(width); ++x) {
      const size_t at = size_t(y) * ScreenWidth + size_t(rect.Left) + x / n;
      line_[x] = keeps(at) ? GifPixelType(transparentIndex) : palette.EntryOf[pixels[at]];
    }
    // giflib masks the line to the palette's bits in place, which leaves every entry as it is.
    const auto copies = size_.FirstRow(uint32_t(y + 1)) - size_.FirstRow(uint32_t(y));
    for (uint32_t copy = 0; copy < copies; ++copy) {
      Check(EGifPutLine(gif_.get(), line_.data(), width));
    }
  }
  return true;
}

void GifRecorder::Finish() {
  if (heldDelay_ != 0) WriteHeld();
  int error = 0;
  if (EGifCloseFile(gif_.release(), &error) != GIF_OK) Fail(GifErrorString(error));
  WritePending();
  file_.Commit();
}

int GifRecorder::Write(GifFileType* gif, const uint8_t* data, int size) {
  auto* self = static_cast<GifRecorder*>(gif->UserData);
  self->pending_.insert(self->pending_.end(), data, data + size);
  return size;
}

// What giflib has given reaches the file, or the file ends after its last whole frame.
void GifRecorder::WritePending() {
  if (const int error = WriteAll(fd_, pending_)) {
    EndAfterLastFrame();
    Fail(std::strerror(error));
  }
  endBefore_ = end_;
  end_ += off_t(pending_.size());
  pending_.clear();
}

// The trailer needs one byte more than the frames; where even that is not to be had, it goes
// after the frame before, whose bytes were room enough. The GIF so ended goes in place, unless
// that would cost an earlier file; one without even its whole header never does.
void GifRecorder::EndAfterLastFrame() {
  if (end_ == 0) return;
  for (const off_t end : {end_, endBefore_}) {
    if (!CutBack(fd_, end)) return;  // a pipe: what went out cannot be taken back
    if (::pwrite(fd_, &Trailer, 1, end) == 1) {
      file_.CommitUnlessReplacing();
      return;
    }
  }
}

void GifRecorder::Check(int result) {
  if (result != GIF_OK) Fail(GifErrorString(gif_->Error));
}

void GifRecorder::Fail(const std::string& reason) {
  throw WriteError(path_, reason);
}

}  // namespace kepl
