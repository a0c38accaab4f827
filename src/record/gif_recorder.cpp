#include "record/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>


namespace kepl {
namespace {

constexpr int DelayHundredths = 100 / GifFramesPerSecond;
constexpr int ColourResolution = 8;

struct Rect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The smallest rectangle outside which every pixel keeps its colour; 1x1 when none changes,
// since a GIF frame cannot be empty.
Rect ChangedRect(const Picture& before, const std::array<uint32_t, DacEntryCount>& beforeKeys,
                 const Picture& now, const std::array<uint32_t, DacEntryCount>& nowKeys) {
  int left = ScreenWidth, right = -1, top = ScreenHeight, bottom = -1;
  for (int y = 0; y < ScreenHeight; ++y) {
    const size_t row = size_t(y) * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) {
      if (beforeKeys[before[row + size_t(x)]] == nowKeys[now[row + size_t(x)]]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::array<uint32_t, DacEntryCount> KeysOf(const Dac& dac) {
  std::array<uint32_t, DacEntryCount> keys{};
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i] = uint32_t(dac[i * 3]) << 16 | uint32_t(dac[i * 3 + 1]) << 8 | dac[i * 3 + 2];
  }
  return keys;
}

void FillColourMap(ColorMapObject& map, const Dac& dac) {
  const ColourTable colours = ColoursOf(dac);
  for (int i = 0; i < DacEntryCount; ++i) {
    const Rgb c = colours[size_t(i)];
    map.Colors[i] = {c.R, c.G, c.B};
  }
}

}  // namespace

void GifRecorder::GifCloser::operator()(GifFileType* gif) const {
  int error = 0;
  EGifCloseFile(gif, &error);
}

void GifRecorder::MapFreer::operator()(ColorMapObject* map) const { GifFreeMapObject(map); }

GifRecorder::GifRecorder(const std::string& path)
    : path_(path),
      file_(std::fopen(path.c_str(), "wb")),
      colourMap_(GifMakeMapObject(DacEntryCount, nullptr)),
      shown_(std::make_unique<Picture>()) {
  if (!file_) Fail(std::strerror(errno));
  if (!colourMap_) throw std::bad_alloc();
  int error = 0;
  gif_.reset(EGifOpen(this, &GifRecorder::Write, &error));
  if (!gif_) Fail(GifErrorString(error));
  EGifSetGifVersion(gif_.get(), true);
  Check(EGifPutScreenDesc(gif_.get(), ScreenWidth, ScreenHeight, ColourResolution, 0, nullptr));
  // The application extension that makes players loop forever (a repeat count of 0).
  static const uint8_t loopForever[3] = {1, 0, 0};
  Check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE));
  Check(EGifPutExtensionBlock(gif_.get(), 11, "NETSCAPE2.0"));
  Check(EGifPutExtensionBlock(gif_.get(), sizeof loopForever, loopForever));
  Check(EGifPutExtensionTrailer(gif_.get()));
}

GifRecorder::~GifRecorder() = default;

void GifRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  ++framesSeen_;
  if (framesSeen_ != GifSourceFrame(framesWritten_)) return;
  Encode(videoMemory, dac);
  ++framesWritten_;
}

void GifRecorder::Encode(const Picture& picture, const Dac& dac) {
  const ColourKeys keys = KeysOf(dac);
  const Rect rect = framesWritten_ == 0 ? Rect{0, 0, ScreenWidth, ScreenHeight}
                                        : ChangedRect(*shown_, shownKeys_, picture, keys);
  // Earlier frames stay where this one does not paint: only the changed rectangle is stored.
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, DelayHundredths, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension));

  FillColourMap(*colourMap_, dac);
  Check(EGifPutImageDesc(gif_.get(), rect.Left, rect.Top, rect.Width, rect.Height, false,
                         colourMap_.get()));
  GifPixelType line[ScreenWidth];  // giflib masks the line it is given, so it gets a copy
  for (int y = rect.Top; y < rect.Top + rect.Height; ++y) {
    const uint8_t* row = &picture[size_t(y) * ScreenWidth + size_t(rect.Left)];
    std::memcpy(line, row, size_t(rect.Width));
    Check(EGifPutLine(gif_.get(), line, rect.Width));
  }
  *shown_ = picture;
  shownKeys_ = keys;
}

void GifRecorder::Finish() {
  int error = 0;
  if (EGifCloseFile(gif_.release(), &error) != GIF_OK) Fail(GifErrorString(error));
  if (writeError_ != 0) Fail(std::strerror(writeError_));
  if (std::fclose(file_.release()) != 0) Fail(std::strerror(errno));
}

int GifRecorder::Write(GifFileType* gif, const uint8_t* data, int size) {
  auto* self = static_cast<GifRecorder*>(gif->UserData);
  const size_t written = std::fwrite(data, 1, size_t(size), self->file_.get());
  if (written != size_t(size) && self->writeError_ == 0) self->writeError_ = errno;
  return int(written);
}

void GifRecorder::Check(int result) {
  if (result == GIF_OK) return;
  Fail(writeError_ != 0 ? std::strerror(writeError_) : GifErrorString(gif_->Error));
}

void GifRecorder::Fail(const std::string& reason) {
  throw std::runtime_error("cannot write " + path_ + ": " + reason);
}

}  // namespace kepl
