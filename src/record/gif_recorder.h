// Animated GIF: the show resampled to 50 frames per second, every frame with its own
// 256-colour palette and a delay of two hundredths, looping forever.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "record/recorder.h"

struct GifFileType;
struct ColorMapObject;

namespace kepl {

// GIF frame k (from 0) shows presented frame floor(k * 70 / 50) + 1: at two hundredths a frame,
// the nearest delay that every player honours, the 70 frames per second of the show fit exactly.
inline constexpr uint64_t GifFramesPerSecond = 50;
constexpr uint64_t GifSourceFrame(uint64_t gifFrame) {
  return gifFrame * ShowFramesPerSecond / GifFramesPerSecond + 1;
}

class GifRecorder final : public Recorder {
 public:
  // Creates the file like any other output (mode 0666 less the umask); throws
  // std::runtime_error when it cannot.
  explicit GifRecorder(const std::string& path);
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  void Frame(const Picture& videoMemory, const Dac& dac) override;
  // Writes the trailer and closes the file.
  void Finish() override;

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  struct GifCloser {
    void operator()(GifFileType* gif) const;
  };
  struct MapFreer {
    void operator()(ColorMapObject* map) const;
  };
  // The 6-bit colour of every palette index as one number, to compare pixels across palettes.
  using ColourKeys = std::array<uint32_t, DacEntryCount>;

  static int Write(GifFileType* gif, const uint8_t* data, int size);
  void Encode(const Picture& picture, const Dac& dac);
  void Check(int result);
  [[noreturn]] void Fail(const std::string& reason);

  std::string path_;
  int writeError_ = 0;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::unique_ptr<GifFileType, GifCloser> gif_;
  std::unique_ptr<ColorMapObject, MapFreer> colourMap_;
  uint64_t framesSeen_ = 0;
  uint64_t framesWritten_ = 0;
  // What the GIF shows after its last frame, as indices and their colours.
  std::unique_ptr<Picture> shown_;
  ColourKeys shownKeys_{};
};

}  // namespace kepl
