/*
 * AnsiStill runs a fresh FrameEncoder once, while Ansimation keeps one encoder for its whole life,
 * so a written frame is encoded against what the earlier ones left on the screen. Ansimation
 * counts what it appends in bytes_ and reads that count as time through the baud rate. SauceRecord
 * needs the art's byte count, so the art, colour reset included, has to be finished first.
 */
#include "cells/ansi_art.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace kepl {
namespace {

constexpr size_t SauceSize = 128;
constexpr char EndOfFile = 0x1A;
constexpr std::string_view ResetColours = "\x1b[0m";
// A cursor save and restore: bytes that change nothing, to keep an ANSImation's time.
constexpr std::string_view Filler = "\x1b[s\x1b[u";
// TFlags: iCE colours (bit 0) and letters 8 pixels apart (bits 1-2: 01).
constexpr uint8_t IceColoursAnd8PixelLetters = 0x03;
constexpr std::string_view Font = "IBM VGA";

// Writes in place and never grows the record, so at + size must lie within it. Longer text is cut,
// shorter text padded.
void Put(std::string& record, size_t at, std::string_view text, size_t size, char pad) {
  for (size_t i = 0; i < size; ++i) record[at + i] = i < text.size() ? text[i] : pad;
}

// Least significant byte first: 80 in two bytes is 50 00 in hex.
void PutLittle(std::string& record, size_t at, uint32_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) record[at + i] = char(value >> (8 * i) & 0xFF);
}

}  // namespace

std::string SauceRecord(ArtKind kind, std::string_view title, std::string_view date,
                        uint32_t artBytes) {
  std::string record(1 + SauceSize, '\0');
  record[0] = EndOfFile;
  // The offsets below count from the record's own start, so it is built apart from the end-of-file
  // byte. Bytes not set here stay zero.
  std::string sauce(SauceSize, '\0');
  Put(sauce, 0, "SAUCE00", 7, ' ');
  Put(sauce, 7, title, 35, ' ');
  Put(sauce, 42, "", 20, ' ');  // author
  Put(sauce, 62, "", 20, ' ');  // group
  Put(sauce, 82, date, 8, ' ');
  PutLittle(sauce, 90, artBytes, 4);
  sauce[94] = 1;  // character art
  sauce[95] = char(kind);
  PutLittle(sauce, 96, uint32_t(ArtLayout.Columns), 2);
  PutLittle(sauce, 98, uint32_t(ArtLayout.Rows), 2);
  sauce[105] = char(IceColoursAnd8PixelLetters);
  Put(sauce, 106, Font, 22, '\0');
  record.replace(1, SauceSize, sauce);
  return record;
}

std::string SauceDate(int64_t seconds) {
  const auto time = std::time_t(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  std::array<char, 40> date{};  // room for any three ints, which the optimiser asks for
  // tm_year counts from 1900 and tm_mon from 0, so 0 seconds gives 19700101. The remainder keeps a
  // positive year to four digits.
  std::snprintf(date.data(), date.size(), "%04d%02d%02d", (parts.tm_year + 1900) % 10000,
                parts.tm_mon + 1, parts.tm_mday);
  return date.data();
}

std::string AnsiStill(const Picture& picture, const Dac& dac) {
  FrameEncoder encoder(ColorDepth::Ansi16, ArtLayout, ArtWriting);
  std::string bytes;
  encoder.Encode(picture, dac, bytes);
  return bytes += ResetColours;
}

Ansimation::Ansimation(uint32_t baud)
    : bytesPerSecond_(baud / 10), encoder_(ColorDepth::Ansi16, ArtLayout, ArtWriting) {}

void Ansimation::Frame(uint64_t frame, const Picture& picture, const Dac& dac, std::string& out) {
  // What the line has sent by the frame's time: frame 1 at once.
  const uint64_t due = (frame - 1) * bytesPerSecond_ / ShowFramesPerSecond;
  // A frame left out never reaches the encoder, so the next one written carries its changes too.
  if (bytes_ > due && frame > 1) return;
  // Only whole fillers are sent: with 85 bytes sent and 100 due, two of 6 bytes make 97, and the
  // frame follows.
  while (bytes_ + Filler.size() <= due) {
    out += Filler;
    bytes_ += Filler.size();
  }
  frameBytes_.clear();
  encoder_.Encode(picture, dac, frameBytes_);
  out += frameBytes_;
  bytes_ += frameBytes_.size();
}

void Ansimation::Finish(std::string& out) {
  out += ResetColours;
  bytes_ += ResetColours.size();
}

}  // namespace kepl
