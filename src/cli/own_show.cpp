#include "cli/own_show.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/signal_watch.h"
#include "cli/std_streams.h"
#include "logo/model.h"
#include "platform/exit_status.h"
#include "scroller/own_text.h"
#include "scroller/scroller.h"

namespace kepl {
namespace {

// The refusal of a value, as the command line's own refusals go.
struct Refused {
  // Complete but for the line break, which the catch in ReadOwnShow adds.
  std::string Line;
};

std::string Named(Option option, const std::optional<std::string>& file) {
  return "kepl: " + NameOf(option) + (file ? " " + *file : "") + ": ";
}

// A file of one's own and the most it can hold and still be taken, so that an endless one
// (/dev/zero, a pipe that never ends) is refused as soon as it passes that.
struct OwnFile {
  Option Handle;
  size_t MostBytes;
  std::string Holds;  // what that bound is, for the refusal
};

const OwnFile MessageFile{Option::MessageFile, MaxMessageFileBytes,
                          "a message is at most " + std::to_string(MaxMessageLength) +
                              " characters"};
const OwnFile ClosingFile{Option::Closing, MaxClosingFileBytes,
                          "the closing is at most " + std::to_string(MaxClosingLines) +
                              " lines of " + std::to_string(MaxClosingLineLength) +
                              " characters"};
const OwnFile ModelFile{Option::LogoFile, MaxModelFileBytes,
                        "a model is at most " + std::to_string(MaxFaces) + " faces"};

// The whole file, read with the signal watch ending the program at once: a FIFO that never
// sends is given up on at the first signal. Throws Refused when it cannot be read or holds
// more than it can.
std::string ReadOwnFile(const OwnFile& kind, const std::string& path, SignalWatch& watch) {
  std::string text;
  int error = 0;
  watch.AtOnceDuring([&] {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return;
    }
    std::array<char, 4096> block;
    while (text.size() <= kind.MostBytes) {
      const ssize_t got = ::read(fd, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      if (got <= 0) break;
      text.append(block.data(), size_t(got));
    }
    ::close(fd);
  });
  if (error != 0) {
    throw Refused{Named(kind.Handle, path) + "cannot read it (" + std::strerror(error) + ")"};
  }
  if (text.size() > kind.MostBytes) {
    throw Refused{Named(kind.Handle, path) + "more than " + std::to_string(kind.MostBytes) +
                  " bytes; " + kind.Holds};
  }
  return text;
}

// The font the show will read, to tell which characters it leaves blank: its one read, which a
// request gives up as it would in the show. None when it cannot be read, which the show reports
// in its own way.
std::optional<std::array<uint8_t, FontSize>> FontInUse(FontFile& file) {
  std::array<uint8_t, FontSize> font;
  if (file.Read(font, SignalWatch::Requested).Failed()) return std::nullopt;
  return font;
}

std::string MessageText(const Options& options, SignalWatch& watch) {
  if (options.Message) return *options.Message;
  return std::string(
      WithoutFinalLineBreak(ReadOwnFile(MessageFile, *options.MessageFile, watch)));
}

}  // namespace

std::optional<int> ReadOwnShow(const Options& options, SignalWatch& watch, FontFile& font,
                               OwnInputs& own) {
  try {
    if (options.Message || options.MessageFile) {
      const std::string named =
          Named(options.Message ? Option::Message : Option::MessageFile, options.MessageFile);
      if (const std::string refusal = own.TakeMessage(MessageText(options, watch));
          !refusal.empty()) {
        throw Refused{named + refusal};
      }
      if (const auto bytes = FontInUse(font)) {
        for (const std::string& warning : BlankGlyphWarnings(*own.Message(), *bytes)) {
          WriteLine(named + warning);
        }
      }
    }
    if (options.Closing) {
      const std::string refusal =
          own.TakeClosing(ReadOwnFile(ClosingFile, *options.Closing, watch));
      if (!refusal.empty()) throw Refused{Named(Option::Closing, options.Closing) + refusal};
    }
    if (options.Logo || options.LogoFile) {
      BuiltShape built =
          options.Logo ? BuildWord(*options.Logo)
                       : ReadModelText(ReadOwnFile(ModelFile, *options.LogoFile, watch));
      if (!built.Refusal.empty()) {
        throw Refused{Named(options.Logo ? Option::Logo : Option::LogoFile, options.LogoFile) +
                      built.Refusal};
      }
      own.TakeLogo(std::move(built.Shape));
    }
  } catch (const Refused& refused) {
    WriteLine(refused.Line);
    return UsageStatus;
  }
  if (!options.PrintLogo) return std::nullopt;
  const std::string text = ModelText(own.Logo());
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? 0 : OutputErrorStatus;
}

}  // namespace kepl
