// One's own loader at the command line: the message, closing lines and model that the options
// name, read, checked and held for the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "logo/word.h"
#include "show/show.h"

namespace kepl {

class OwnShow {
 public:
  // Reads what the options name. Ends the command line with its status: after a refusal (its
  // line on standard error, UsageStatus) or after --print-logo (0). Warns of message characters
  // the font draws blank.
  std::optional<int> Read(const Options& options);

  // The show's inputs: the user's where given, else the built-in ones. They point into this.
  ShowInputs Inputs() const;

 private:
  std::optional<std::string> message_;  // in the font's codes
  std::vector<std::string> closing_;
  std::vector<std::string_view> closingLines_;
  std::optional<LogoShape> logo_;
};

}  // namespace kepl
