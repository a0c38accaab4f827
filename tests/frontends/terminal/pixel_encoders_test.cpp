/*
 * Checks how a picture is scaled and placed in a terminal's pixels, and that the kitty and sixel
 * streams carry it exactly. The encoders are tested by decoding: small parsers here turn a stream
 * back into pixels, which are compared one by one with the frame that went in. For kitty the path
 * is commands, joined base64, zlib and then RGB; for sixel it is bands of six rows painted into a
 * grid of colour registers. Both use the same synthetic frame, whose palette is built to repeat
 * after 64 indices.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frontends/terminal/kitty_encoder.h"
#include "frontends/terminal/pixel_fit.h"
#include "frontends/terminal/sixel_encoder.h"

namespace kepl {
namespace {

// A 320x200 picture is 4:3 when its factors stand as 5 to 6, and smaller rooms take the nearest
// whole pair. A room of 1100x900 gets 3x4, which is 960x800, because 4x5 would need 1280 pixels
// across. A room smaller than the picture in either direction has no scale at all.
TEST(FitScale, TheLargestWholeFactorsIn43WhereTheyFit) {
  const struct {
    Extent Room;
    std::optional<PixelScale> Scale;
  } cases[] = {
      {{1600, 1200}, PixelScale{5, 6}},  {{3300, 2500}, PixelScale{10, 12}},
      {{3300, 1300}, PixelScale{5, 6}},  {{1100, 900}, PixelScale{3, 4}},
      {{1500, 1200}, PixelScale{4, 5}},  {{720, 767}, PixelScale{2, 2}},
      {{400, 700}, PixelScale{1, 1}},    {{320, 200}, PixelScale{1, 1}},
      {{319, 1000}, std::nullopt},       {{1000, 199}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitScale(c.Room), c.Scale) << c.Room.Width << "x" << c.Room.Height;
  }
}

TEST(PlacePicture, CentredAtTheCellWhereItsCornerFalls) {
  const CellGrid grid{120, 60, {6, 13}};
  // Only 59 of the 60 rows are offered, so the room is 59 * 13 = 767 pixels high. Column and Row
  // count from 0.
  const PixelPlacement placement = PlacePicture(grid, 59, {2, 2});
  EXPECT_EQ(placement.Column, 6);  // (720 - 640) / 2 = 40 pixels: cell 6 and 4 pixels
  EXPECT_EQ(placement.Offset.Width, 4);
  EXPECT_EQ(placement.Row, 14);  // (767 - 400) / 2 = 183 pixels: row 14 and 1 pixel
  EXPECT_EQ(placement.Offset.Height, 1);
}

// A frame with every index somewhere and a DAC with every level somewhere.
struct TestFrame {
  std::unique_ptr<Picture> Pixels = std::make_unique<Picture>();
  Dac Colors{};
  TestFrame() {
    // The index climbs by 2 or 3 a pixel and wraps at 256, and each row adds one more, so
    // neighbours differ and a shifted or swapped pixel shows up.
    for (size_t i = 0; i < Pixels->size(); ++i) (*Pixels)[i] = uint8_t(i * 7 / 3 + i / 320);
    // 5 and 64 share no factor, so any 64 entries in a row hold every level. Indices 64 apart are
    // 192 entries apart, and 192 * 5 is a multiple of 64, so they get the same colour; the sixel
    // test counts on this.
    for (size_t i = 0; i < Colors.size(); ++i) Colors[i] = uint8_t(i * 5 % 64);
  }
  uint8_t At(int x, int y) const { return (*Pixels)[size_t(y * ScreenWidth + x)]; }
};

// The graphics commands of a kitty stream: each one's keys, and the payloads of a chunked
// transfer joined.
struct KittyCommand {
  std::map<std::string, std::string> Keys;
  std::string Payload;
};

// Each command runs from ESC _ G to ESC \, with comma-separated keys up to the first semicolon and
// the payload after it.
std::vector<KittyCommand> ParseKitty(std::string_view stream) {
  std::vector<KittyCommand> commands;
  bool continuing = false;
  for (size_t at = stream.find("\x1b_G"); at != std::string_view::npos;
       at = stream.find("\x1b_G", at)) {
    const size_t end = stream.find("\x1b\\", at);
    const std::string_view body = stream.substr(at + 3, end - at - 3);
    // Without a semicolon the whole body is keys, and the clamp here and on the payload's start
    // leaves the payload empty.
    const size_t semicolon = std::min(body.find(';'), body.size());
    KittyCommand command;
    std::string_view keys = body.substr(0, semicolon);
    while (!keys.empty()) {
      const size_t comma = std::min(keys.find(','), keys.size());
      const std::string_view pair = keys.substr(0, comma);
      command.Keys[std::string(pair.substr(0, pair.find('=')))] = std::string(pair.substr(pair.find('=') + 1));
      keys.remove_prefix(std::min(comma + 1, keys.size()));
    }
    const std::string payload(body.substr(std::min(semicolon + 1, body.size())));
    // A later chunk adds its payload to the command that opened the transfer, and its own keys are
    // dropped.
    if (continuing) {
      commands.back().Payload += payload;
    } else {
      command.Payload = payload;
      commands.push_back(command);
    }
    // m=1 announces another chunk. A missing m reads as an empty string and so ends the transfer;
    // the command was stored before this lookup, so its kept keys gain no empty m.
    continuing = command.Keys["m"] == "1";
    at = end;
  }
  return commands;
}

// Four characters make 24 bits, or three bytes. Decoding stops at the first '=', so the chunks
// must be joined beforehand with padding only at the very end.
std::vector<uint8_t> Base64Decode(std::string_view text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (c == '=') break;
    bits = bits << 6 | uint32_t(alphabet.find(c));
    if (++count == 4) {
      bytes.insert(bytes.end(), {uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)});
      bits = 0;
      count = 0;
    }
  }
  // Three characters left over hold 18 bits, the lowest 2 of them padding: "TWE=" gives 79236,
  // whose shifts by 10 and 2 yield 77 and 97, "Ma". Two characters hold 12 bits, 4 of them
  // padding.
  if (count == 3) bytes.insert(bytes.end(), {uint8_t(bits >> 10), uint8_t(bits >> 2)});
  if (count == 2) bytes.push_back(uint8_t(bits >> 4));
  return bytes;
}

TEST(KittyEncoder, TheFrameInItsExactColoursInWholeCellsUnderOneImage) {
  const TestFrame frame;
  const CellGrid grid{110, 45, {10, 20}};
  const PixelPlacement placement = PlacePicture(grid, grid.Rows, *FitScale({1100, 900}));
  KittyEncoder encoder(grid, placement);
  std::string stream;
  encoder.Encode(*frame.Pixels, frame.Colors, stream);
  // The second frame is appended to the same stream, so two commands must come out, both for one
  // image and placement.
  encoder.Encode(*frame.Pixels, frame.Colors, stream);

  const std::vector<KittyCommand> commands = ParseKitty(stream);
  ASSERT_EQ(commands.size(), 2u);
  for (const KittyCommand& command : commands) {
    EXPECT_EQ(command.Keys.at("i"), "7717") << "the same image, replaced in place";
    EXPECT_EQ(command.Keys.at("p"), "1");
    EXPECT_EQ(command.Keys.at("a"), "T");
  }
  const KittyCommand& shown = commands.back();
  const int width = std::stoi(shown.Keys.at("s")), height = std::stoi(shown.Keys.at("v"));
  // The cells the image is stretched over must measure exactly its pixels times the scale, or the
  // terminal would resample it: at scale 3, 320 pixels need 96 columns of 10.
  EXPECT_EQ(std::stoi(shown.Keys.at("c")) * grid.Cell.Width, width * placement.Scale.X);
  EXPECT_EQ(std::stoi(shown.Keys.at("r")) * grid.Cell.Height, height * placement.Scale.Y);

  const std::vector<uint8_t> packed = Base64Decode(shown.Payload);
  // Sized for exactly three bytes a pixel: a longer image makes uncompress fail, and a shorter one
  // is caught by the size check after it.
  std::vector<uint8_t> rgb(size_t(width * height * 3));
  uLongf size = uLongf(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), uLong(packed.size())), Z_OK);
  ASSERT_EQ(size, rgb.size());
  const Extent pad = encoder.PictureOffset();
  const ColourTable colours = ColoursOf(frame.Colors);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The offset is in image pixels, before the terminal scales them. Whatever lies around the
      // picture to fill whole cells must be black.
      const int px = x - pad.Width, py = y - pad.Height;
      const bool inside = px >= 0 && px < ScreenWidth && py >= 0 && py < ScreenHeight;
      const Rgb want = inside ? colours[frame.At(px, py)] : Rgb{0, 0, 0};
      const uint8_t* got = rgb.data() + (y * width + x) * 3;
      wrong += got[0] != want.R || got[1] != want.G || got[2] != want.B;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_NE(KittyEncoder::DeleteBytes.find("a=d,d=I,i=7717"), std::string_view::npos);
}

// The register each pixel of a sixel stream ends in, and the registers it defines.
struct SixelImage {
  int Width = 0, Height = 0;
  // The register that last painted each pixel, or -1 where none did.
  std::vector<int> Indices;
  std::map<int, std::array<int, 3>> Registers;
};

SixelImage ParseSixel(std::string_view stream) {
  SixelImage image;
  const size_t start = stream.find("\x1bP");
  size_t at = stream.find('q', start) + 1;
  // Reads digits from the current position and stops on the first other character, which the
  // caller has to step over.
  const auto number = [&] {
    int value = 0;
    while (at < stream.size() && std::isdigit(uint8_t(stream[at]))) value = value * 10 + (stream[at++] - '0');
    return value;
  };
  EXPECT_EQ(stream.substr(at, 5), "\"1;1;");
  at += 5;
  image.Width = number();
  ++at;
  image.Height = number();
  image.Indices.assign(size_t(image.Width * image.Height), -1);
  int colour = 0, x = 0, band = 0;
  while (stream.substr(at, 2) != "\x1b\\") {
    const char c = stream[at++];
    if (c == '#') {
      colour = number();
      // A bare number selects a register; one followed by ;2; and three values also defines it, as
      // RGB in percent.
      if (stream[at] == ';') {
        ++at;
        EXPECT_EQ(number(), 2);
        std::array<int, 3> rgb{};
        for (int& channel : rgb) {
          ++at;
          channel = number();
        }
        image.Registers[colour] = rgb;
      }
    } else if (c == '$') {
      // Back to the left edge of the same band, so another colour can be laid over it; '-' moves
      // on to the next band.
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      int count = 1;
      char sixel = c;
      if (c == '!') {
        count = number();
        sixel = stream[at++];
      }
      for (int i = 0; i < count; ++i, ++x) {
        // A sixel is its character less '?', with the lowest bit on top: 'B' is 3, which paints
        // the band's first two rows. Clear bits leave a pixel as it was.
        for (int bit = 0; bit < 6; ++bit) {
          const int y = band * 6 + bit;
          if (((sixel - '?') >> bit & 1) == 0) continue;
          // A height need not be a multiple of 6: 200 rows end in a band with only two, and the
          // bits below them must stay clear.
          if (x >= image.Width || y >= image.Height) {
            ADD_FAILURE() << "a sixel outside the picture at " << x << "," << y;
            return image;
          }
          image.Indices[size_t(y * image.Width + x)] = colour;
        }
      }
    }
  }
  return image;
}

// Each colour the frame shows has one register (indices 64 apart share a colour here), and every
// pixel, the later colours drawn over the band's first, ends in its index's colour.
TEST(SixelEncoder, EveryPixelInItsColourWithARegisterPerColour) {
  const TestFrame frame;
  for (const PixelScale scale : {PixelScale{1, 1}, PixelScale{2, 2}, PixelScale{3, 4},
                                 PixelScale{5, 6}}) {
    // Column 3 and row 4 count from 0, while the cursor move at the head of the stream counts from
    // 1, row first.
    SixelEncoder encoder({scale, 3, 4, {}});
    std::string stream;
    encoder.Encode(*frame.Pixels, frame.Colors, stream);
    EXPECT_EQ(stream.substr(0, 6), "\x1b[5;4H");
    const SixelImage image = ParseSixel(stream);
    ASSERT_EQ(image.Width, ScreenWidth * scale.X);
    ASSERT_EQ(image.Height, ScreenHeight * scale.Y);
    std::set<std::array<int, 3>> colours;
    for (const auto& [index, rgb] : image.Registers) colours.insert(rgb);
    EXPECT_EQ(colours.size(), 64u);
    // As many registers as distinct colours means no colour is defined twice.
    EXPECT_EQ(image.Registers.size(), colours.size());
    int wrong = 0;
    for (int y = 0; y < image.Height; ++y) {
      for (int x = 0; x < image.Width; ++x) {
        // An unpainted pixel looks up -1, finds no register and counts as wrong.
        const auto found = image.Registers.find(image.Indices[size_t(y * image.Width + x)]);
        // Dividing by the scale finds the source pixel: at 3x4, image pixel (7, 9) comes from (2,
        // 2).
        const size_t index = frame.At(x / scale.X, y / scale.Y);
        std::array<int, 3> exact{};
        for (size_t channel = 0; channel < 3; ++channel) {
          exact[channel] = SixelPercent(frame.Colors[index * 3 + channel]);
        }
        wrong += found == image.Registers.end() || found->second != exact;
      }
    }
    EXPECT_EQ(wrong, 0) << scale.X << "x" << scale.Y;
  }
}

// Strictly rising percentages keep any two DAC levels from merging into one, on which the count of
// 64 colours above depends.
TEST(SixelPercent, EveryLevelHasItsOwnPercentage) {
  for (uint8_t level = 1; level < 64; ++level) {
    EXPECT_GT(SixelPercent(level), SixelPercent(uint8_t(level - 1))) << int(level);
  }
  EXPECT_EQ(SixelPercent(0), 0);
  EXPECT_EQ(SixelPercent(63), 100);
}

}  // namespace
}  // namespace kepl
