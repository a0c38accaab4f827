/*
 * Stores a user's inputs only once they pass their checks, so a refused message or closing text
 * leaves the earlier one in place.
 */
#include "show/own_inputs.h"

#include "scroller/own_text.h"

namespace kepl {

std::string OwnInputs::TakeMessage(std::string_view utf8) {
  CodedText text = MessageOfText(utf8);
  if (text.Refusal.empty()) message_ = std::move(text.Codes);
  return text.Refusal;
}

std::string OwnInputs::TakeClosing(std::string_view utf8) {
  ClosingText closing = ClosingOfText(utf8);
  if (!closing.Refusal.empty()) return closing.Refusal;
  closing_ = std::move(closing.Lines);
  // The views point at the strings in closing_, so they are rebuilt whenever those are replaced.
  closingLines_.assign(closing_.begin(), closing_.end());
  return "";
}

ShowInputs OwnInputs::Inputs() const {
  ShowInputs inputs;
  if (message_) inputs.Message = *message_;
  if (!closingLines_.empty()) inputs.ClosingLines = closingLines_;
  if (logo_) inputs.Logo = logo_->Faces;
  return inputs;
}

}  // namespace kepl
