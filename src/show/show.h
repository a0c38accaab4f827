// The spine of the show: start-up order, the frame loop and its order, the closing lines.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "logo/logo.h"
#include "palette/palette.h"
#include "platform/platform.h"
#include "scroller/message.h"
#include "scroller/scroller.h"
#include "stars/starfield.h"

namespace kepl {

inline constexpr std::array<std::string_view, 4> ClosingLines{
    "Gorbly Loader by Velvet Cobra of Kepl",
    "        Greets go out to:",
    "- Dusklamp - Brindlex - Glimmerpod -",
    "-   and Fine Coders everywhere    -",
};

// What the show is made of besides its font: the built-in ones, or a user's own. The show
// holds them as given; they must outlive it.
struct ShowInputs {
  std::string_view Message = ScrollerMessage();  // in the font's codes, 2 to 255, no code 0
  std::span<const std::string_view> ClosingLines = kepl::ClosingLines;  // at least one
  std::span<const Quad> Logo = BuiltInLogo();  // within the model's limits and tables
};

class Show {
 public:
  explicit Show(Platform& platform, ShowInputs inputs = {})
      : platform_(platform), inputs_(inputs) {}

  // The whole run; it ends through the platform's ExitProgram or ReportFailure.
  [[noreturn]] void Main();

  // Main in pieces, for a host that must hand control back between frames:
  // StartUp, then RunFrame until it returns true, then Close.
  void StartUp();
  bool RunFrame();  // one frame; true when a keystroke is waiting at its end
  [[noreturn]] void Close();

  // Read-only views for tests and tools.
  const Logo& LogoState() const { return logo_; }
  const PaletteDrift& PaletteState() const { return palette_; }
  const Starfield& Stars() const { return stars_; }
  const Scroller& ScrollerState() const { return scroller_; }
  uint8_t Angle() const { return angle_; }

 private:
  void SetupShow();
  void RunShow();

  Platform& platform_;
  ShowInputs inputs_;
  Picture* backBuffer_ = nullptr;
  uint8_t angle_ = 0;
  uint8_t angleStep_ = 0;
  Logo logo_;
  PaletteDrift palette_;
  Starfield stars_;
  Scroller scroller_;
};

}  // namespace kepl
