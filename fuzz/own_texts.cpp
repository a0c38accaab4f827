// One's own texts from any bytes: a message, closing lines, a word and a model file are taken
// only within the show's rules, and a model that is taken reads back from its printed form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "require.h"
#include "logo/word.h"
#include "scroller/own_text.h"

namespace kepl {
namespace {

void CheckModel(const BuiltShape& built) {
  if (!built.Refusal.empty()) return;
  Require(built.Shape.Faces.size() <= size_t(MaxFaces), "the tables hold the faces");
  for (const Quad& face : built.Shape.Faces) {
    for (const Corner& c : face) Require(WithinModelLimits(c), "every corner within the limits");
  }
  const BuiltShape again = ReadModelText(ModelText(built.Shape));
  Require(again.Refusal.empty() && again.Shape.Faces == built.Shape.Faces,
          "the printed model reads back as the same faces");
}

}  // namespace
}  // namespace kepl

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kepl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CodedText message = MessageOfText(text);
  if (message.Refusal.empty()) {
    Require(message.Codes.size() >= 2 && message.Codes.size() <= 255, "2 to 255 characters");
    Require(message.Codes.find('\0') == std::string::npos, "no code 0");
  } else {
    Require(message.Codes.empty(), "a refused message has no codes");
  }
  const ClosingText closing = ClosingOfText(text);
  Require(closing.Refusal.empty() == !closing.Lines.empty(), "lines, or a refusal");
  Require(closing.Lines.size() <= 25, "at most 25 lines");
  for (const std::string& line : closing.Lines) {
    Require(CodesOfText(line).Codes.size() <= 80, "at most 80 characters a line");
  }
  CheckModel(BuildWord(text));
  CheckModel(ReadModelText(text));
  return 0;
}
