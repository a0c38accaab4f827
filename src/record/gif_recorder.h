// Animated GIF: the show resampled to 50 frames per second, every frame with its own
// 256-colour palette and a delay of two hundredths, looping forever; each pixel a block of
// scale x scale.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record/recorder.h"

struct GifFileType;
struct ColorMapObject;

namespace kepl {

// GIF frame k (from 0) shows presented frame SourceFrame(k, 50): at two hundredths a frame, the
// nearest delay that every player honours, the 70 frames per second of the show fit exactly.
inline constexpr uint64_t GifFramesPerSecond = 50;

class GifRecorder final : public Recorder {
 public:
  // Creates the file like any other output (mode 0666 less the umask); throws
  // std::runtime_error when it cannot.
  explicit GifRecorder(const std::string& path, uint32_t scale = 1);
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Each frame reaches the file whole or not at all: when a write fails, the file is cut back
  // to the frames before and ended with the trailer, and std::runtime_error is thrown.
  void Frame(const Picture& videoMemory, const Dac& dac) override;
  // Writes the trailer and closes the file.
  void Finish() override;

 private:
  struct GifCloser {
    void operator()(GifFileType* gif) const;
  };
  struct MapFreer {
    void operator()(ColorMapObject* map) const;
  };
  // The 6-bit colour of every palette index as one number, to compare pixels across palettes.
  using ColourKeys = std::array<uint32_t, DacEntryCount>;

  static int Write(GifFileType* gif, const uint8_t* data, int size);
  void WriteHeader();
  void Encode(const Picture& picture, const Dac& dac);
  void WritePending();
  void EndAfterLastFrame();
  void Check(int result);
  [[noreturn]] void Fail(const std::string& reason);

  std::string path_;
  uint32_t scale_;
  std::vector<uint8_t> line_;  // one row as giflib takes it, blown up; giflib masks it in place
  int fd_;
  std::vector<uint8_t> pending_;  // what giflib gave since the last whole frame
  off_t end_ = 0;                 // where the last whole frame ends in the file
  off_t endBefore_ = 0;           // ... and the one before it
  std::unique_ptr<GifFileType, GifCloser> gif_;
  std::unique_ptr<ColorMapObject, MapFreer> colourMap_;
  uint64_t framesSeen_ = 0;
  uint64_t framesWritten_ = 0;
  // What the GIF shows after its last frame, as indices and their colours.
  std::unique_ptr<Picture> shown_;
  ColourKeys shownKeys_{};
};

}  // namespace kepl
