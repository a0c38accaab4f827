/*
 * Encodes frames as ANSI art and writes them out, as an animation or a single still. Each
 * animation frame passes through one reused buffer straight to the file; Finish comes last, adding
 * the ending and the SAUCE record.
 */
#include "record/ansi_recorder.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace kepl {

AnsiRecorder::AnsiRecorder(const std::string& path, uint32_t baud, std::string title)
    : path_(path), file_(path), art_(baud), title_(std::move(title)) {}

void AnsiRecorder::Write(const std::string& bytes) {
  const int error = WriteAll(file_.Fd(), {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (error != 0) throw WriteError(path_, error);
}

void AnsiRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  bytes_.clear();
  art_.Frame(++frame_, videoMemory, dac, bytes_);
  Write(bytes_);
}

void AnsiRecorder::Finish() {
  bytes_.clear();
  art_.Finish(bytes_);
  bytes_ += SauceRecord(ArtKind::Animation, title_, ArtDate(), uint32_t(art_.Bytes()));
  Write(bytes_);
  // Reached only if the closing write succeeded, since Write throws otherwise.
  file_.Commit();
}

std::string WriteAnsiStill(std::FILE* file, const Picture& picture, const Dac& dac,
                           std::string_view title) {
  std::string bytes = AnsiStill(picture, dac);
  // The size is read before the record is appended, so it counts the art alone.
  bytes += SauceRecord(ArtKind::Still, title, ArtDate(), uint32_t(bytes.size()));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved here because fclose may overwrite errno; fclose runs even after a short write, whose
  // error is then the one reported.
  const int error = errno;
  if (std::fclose(file) != 0 || !written) return std::strerror(written ? errno : error);
  return "";
}

std::string ArtDate() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    const std::string_view text(epoch);
    int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole value must be a number: "12x" stops short of the end and falls back to the clock.
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
      return SauceDate(seconds);
    }
  }
  return SauceDate(int64_t(std::time(nullptr)));
}

}  // namespace kepl
