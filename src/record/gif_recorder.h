// Animated GIF: the show resampled to 50 frames per second, looping forever, in the size asked
// for (image_size.h). Each image stores only the rectangle whose colours changed, under a palette
// of just the colours it uses, with unchanged pixels transparent where that makes it smaller; a
// frame that looks like the one before lengthens that one's delay instead of adding an image.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "record/image_size.h"
#include "record/frame_file.h"
#include "record/recorder.h"

struct GifFileType;

namespace kepl {

// GIF frame k (from 0) shows presented frame SourceFrame(k, 50): at two hundredths a frame, the
// nearest delay that every player honours, the 70 frames per second of the show fit exactly.
inline constexpr uint64_t GifFramesPerSecond = 50;

class GifRecorder final : public Recorder {
 public:
  // Makes the file as every output is made (frame_file.h); throws std::runtime_error when it
  // cannot.
  explicit GifRecorder(const std::string& path, ImageSize size = {});
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Each image reaches the file whole or not at all: when a write fails, the file is cut back
  // to the images before and ended with the trailer, and std::runtime_error is thrown.
  void Frame(const Picture& videoMemory, const Dac& dac) override;
  // Writes the held frame and the trailer, and puts the file in place.
  void Finish() override;
  uint64_t BytesWritten() const override { return uint64_t(end_); }

 private:
  struct GifCloser {
    void operator()(GifFileType* gif) const;
  };
  // The colour of every palette index as one number, to compare pixels across palettes.
  using ColourKeys = std::array<uint32_t, DacEntryCount>;
  // A picture with the colours of its indices.
  struct Shot {
    std::unique_ptr<Picture> Pixels = std::make_unique<Picture>();
    ColourKeys Keys{};
  };
  struct Rect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
  };

  static int Write(GifFileType* gif, const uint8_t* data, int size);
  void WriteHeader();
  // True when the held frame's pixel at `at` has the colour the GIF already shows there.
  bool Keeps(size_t at) const;
  // The smallest rectangle outside which the held frame keeps every colour shown.
  Rect ChangedRect() const;
  // Whether the held frame's `rect` with its kept pixels transparent has fewer runs.
  bool TransparencyMayHelp(const Rect& rect) const;
  // Stores the held frame as the next image, the smaller of an opaque and a transparent one.
  void WriteHeld();
  // Encodes the held frame's `rect`, unchanged pixels transparent when asked; false, with
  // nothing encoded, when then no pixel is transparent or a 257th palette entry is needed.
  bool EncodeImage(const Rect& rect, bool transparent);
  void WritePending();
  void EndAfterLastFrame();
  void Check(int result);
  [[noreturn]] void Fail(const std::string& reason);

  std::string path_;
  ImageSize size_;
  std::vector<uint8_t> line_;  // one row of an image as giflib takes it, blown up
  OutputFile file_;
  int fd_;  // file_'s
  std::vector<uint8_t> pending_;  // what giflib gave since the last whole image
  off_t end_ = 0;                 // where the last whole image ends in the file
  off_t endBefore_ = 0;           // ... and the one before it
  std::unique_ptr<GifFileType, GifCloser> gif_;
  uint64_t framesSeen_ = 0;
  uint64_t gifFramesDue_ = 0;
  // What the GIF shows after its last image, if it has one.
  Shot shown_;
  bool anyShown_ = false;
  // The latest GIF frame, not yet stored: it lasts heldDelay_ hundredths (0: none held).
  Shot held_;
  int heldDelay_ = 0;
};

}  // namespace kepl
