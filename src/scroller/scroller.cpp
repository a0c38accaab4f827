#include "scroller/scroller.h"

#include "platform/platform.h"

namespace kepl {
namespace {

constexpr std::array<uint8_t, 8> ColumnMask{0x00, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};

// One byte before the first pixel of screen row 192, so strip column c lands on column c - 1.
constexpr int StripOrigin = (ScreenHeight - StripRows) * ScreenWidth - 1;

constexpr FailureSite OpenSite{0x0001, 0x0052};
constexpr FailureSite ReadSite{0x0001, 0x0071};
constexpr FailureSite CloseSite{0x0001, 0x0088};

FailureSite SiteOf(FileStep step) {
  switch (step) {
    case FileStep::Open: return OpenSite;
    case FileStep::Read: return ReadSite;
    case FileStep::Close: return CloseSite;
  }
  return OpenSite;
}

// Adds the strip into the picture byte by byte. The strip is no part of the picture, and saying
// so (restrict) lets the compiler add many bytes at once.
void AddStrip(uint8_t* __restrict picture, const uint8_t* __restrict strip) {
  for (int i = 0; i < StripSize; ++i) picture[i] = uint8_t(picture[i] + strip[i]);
}

}  // namespace

void Scroller::LoadFontAndMessage(Platform& platform, std::string_view message) {
  if (const FileResult result = platform.ReadFontFile(Font); result.Failed()) {
    platform.ReportFailure(result.Number(), SiteOf(result.Step));
  }
  MessageIndex = 2;
  Message = message;
  MessageLength = uint16_t(Message.size());
}

void Scroller::ScrollStrip(Picture& backBuffer) {
  Step(130, nullptr);
  Step(140, &backBuffer);
}

// A cell's strip row r shows font byte 8c + r - 1: glyph rows 0..6 of the code, and on top the
// last row of the code before. Nothing lies before code 0's bytes, so that row stays blank.
uint8_t Scroller::GlyphRow(uint8_t code, int row) const {
  const int at = 8 * code + row - 1;
  return at < 0 ? uint8_t{0} : Font[at];
}

void Scroller::Step(uint8_t colourBase, Picture* backBuffer) {
  for (int row = 0; row < StripRows; ++row) Strip[row * ScreenWidth + 1] = 0;
  // One flat shift of all rows: column 0 is always 0 here, so nothing crosses between rows.
  for (int i = 0; i < StripSize - 1; ++i) Strip[i] = Strip[i + 1];
  Strip[StripSize - 1] = 0;
  if (backBuffer) AddStrip(backBuffer->data() + StripOrigin, Strip.data());
  if (++BitPosition > 7) {
    ++MessageIndex;
    BitPosition = 0;
  }
  const auto code = uint8_t(Message[MessageIndex - 1]);
  const uint8_t mask = ColumnMask[BitPosition];
  for (int row = 0; row < StripRows; ++row) {
    if (GlyphRow(code, row) & mask) {
      Strip[row * ScreenWidth + ScreenWidth - 1] = uint8_t(colourBase - 16 * row);
    }
  }
}

}  // namespace kepl
