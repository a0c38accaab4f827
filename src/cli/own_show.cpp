#include "cli/own_show.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/font_path.h"
#include "platform/exit_status.h"
#include "scroller/own_text.h"
#include "scroller/scroller.h"

namespace kepl {
namespace {

// The refusal of a value, as the command line's own refusals go.
struct Refused {
  std::string Line;
};

std::string Named(Option option, const std::optional<std::string>& file) {
  return "kepl: " + NameOf(option) + (file ? " " + *file : "") + ": ";
}

// The whole file; throws Refused when it cannot be read.
std::string ReadWhole(Option option, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  if (file) {
    std::array<char, 4096> block;
    while (const size_t got = std::fread(block.data(), 1, block.size(), file)) {
      text.append(block.data(), got);
    }
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (!failed) return text;
  }
  throw Refused{Named(option, path) + "cannot read it (" + std::strerror(errno) + ")"};
}

// The font the show will read, to tell which characters it leaves blank; none when it cannot
// be read, which the show reports in its own way.
std::optional<std::array<uint8_t, FontSize>> FontInUse(const Options& options) {
  const std::string path = FontPathOf(options.Font);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::array<uint8_t, FontSize> font;
  const bool full = std::fread(font.data(), 1, font.size(), file) == font.size();
  std::fclose(file);
  return full ? std::optional(font) : std::nullopt;
}

std::string MessageText(const Options& options) {
  if (options.Message) return *options.Message;
  return std::string(WithoutFinalLineBreak(ReadWhole(Option::MessageFile, *options.MessageFile)));
}

}  // namespace

std::optional<int> ReadOwnShow(const Options& options, OwnInputs& own) {
  try {
    if (options.Message || options.MessageFile) {
      const std::string named =
          Named(options.Message ? Option::Message : Option::MessageFile, options.MessageFile);
      if (const std::string refusal = own.TakeMessage(MessageText(options)); !refusal.empty()) {
        throw Refused{named + refusal};
      }
      if (const auto font = FontInUse(options)) {
        for (const std::string& warning : BlankGlyphWarnings(*own.Message(), *font)) {
          std::fprintf(stderr, "%s%s\n", named.c_str(), warning.c_str());
        }
      }
    }
    if (options.Closing) {
      const std::string refusal = own.TakeClosing(ReadWhole(Option::Closing, *options.Closing));
      if (!refusal.empty()) throw Refused{Named(Option::Closing, options.Closing) + refusal};
    }
    if (options.Logo || options.LogoFile) {
      BuiltShape built =
          options.Logo ? BuildWord(*options.Logo)
                       : ReadModelText(ReadWhole(Option::LogoFile, *options.LogoFile));
      if (!built.Refusal.empty()) {
        throw Refused{Named(options.Logo ? Option::Logo : Option::LogoFile, options.LogoFile) +
                      built.Refusal};
      }
      own.TakeLogo(std::move(built.Shape));
    }
  } catch (const Refused& refused) {
    std::fprintf(stderr, "%s\n", refused.Line.c_str());
    return UsageStatus;
  }
  if (!options.PrintLogo) return std::nullopt;
  const std::string text = ModelText(own.Logo());
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? 0 : OutputErrorStatus;
}

}  // namespace kepl
