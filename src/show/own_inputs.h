// One's own message, closing lines and model, checked as the show takes them and held for its
// run: the command line and the page both fill one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logo/word.h"
#include "show/show.h"

namespace kepl {

class OwnInputs {
 public:
  OwnInputs() = default;
  // The show's inputs point into it.
  OwnInputs(const OwnInputs&) = delete;
  OwnInputs& operator=(const OwnInputs&) = delete;

  // From UTF-8; each gives the refusal (what, and where), or empty once taken.
  std::string TakeMessage(std::string_view utf8);
  std::string TakeClosing(std::string_view utf8);
  void TakeLogo(LogoShape shape) { logo_ = std::move(shape); }

  // In the font's codes, once taken.
  const std::optional<std::string>& Message() const { return message_; }
  // The model the show turns: one's own, or the built-in one.
  LogoShape Logo() const { return logo_ ? *logo_ : BuiltInShape(); }
  // One's own where taken, else the built-in ones.
  ShowInputs Inputs() const;

 private:
  std::optional<std::string> message_;
  std::vector<std::string> closing_;
  std::vector<std::string_view> closingLines_;
  std::optional<LogoShape> logo_;
};

}  // namespace kepl
