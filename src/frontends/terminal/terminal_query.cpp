#include "frontends/terminal/terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <vector>

namespace kepl {

// The kitty query loads a 1x1 picture under id 31 and asks only whether that would work
// (a=q), so nothing is kept; XTSMGRAPHICS items 1 and 2 read the colour registers and the
// largest sixel picture.
const std::string_view TerminalQuestions =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t\x1b[14t"
    "\x1b[?1;1;0S\x1b[?2;1;0S"
    "\x1b[c";

std::string_view TerminalQuestionsFor(const char* term) {
  if (!term || std::string_view(term) != "xterm-kitty") return TerminalQuestions;
  static const std::string withoutSixel = [] {
    constexpr std::string_view sixel = "\x1b[?1;1;0S\x1b[?2;1;0S";
    std::string questions(TerminalQuestions);
    return questions.erase(questions.find(sixel), sixel.size());
  }();
  return withoutSixel;
}

namespace {

using Clock = std::chrono::steady_clock;

std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  while (true) {
    const size_t end = std::min(text.find(';'), text.size());
    int value = 0;
    std::from_chars(text.data(), text.data() + end, value);
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    text.remove_prefix(end + 1);
  }
}

std::optional<Extent> SizeOf(const std::vector<int>& n, size_t height, size_t width,
                             int largest) {
  if (n.size() <= std::max(height, width)) return std::nullopt;
  return Plausible({n[width], n[height]}, largest);
}

// CTerm's primary device attributes begin with the letters of its name, then its version.
constexpr std::array<int, 5> CTermName{'C', 'T', 'e', 'r', 'm'};

// The device attributes answers: primary (`?`, and CTerm's `=`) and secondary (`>`), which no
// key sends. Only a primary one closes the round trip.
bool IsAttributes(char marker, char final) {
  return final == 'c' && (marker == '?' || marker == '=' || marker == '>');
}

// The primary device attributes, after their marker; a CTerm lists its attributes after its
// name and version.
void TakeAttributes(char marker, const std::vector<int>& n, TerminalAnswers& answers) {
  if (marker == '>') return;
  answers.Complete = true;
  answers.CTerm = marker == '=' && n.size() >= CTermName.size() &&
                  std::equal(CTermName.begin(), CTermName.end(), n.begin());
  const size_t listed = answers.CTerm ? CTermName.size() + 1 : 1;
  answers.Sixel = n.size() > listed && std::find(n.begin() + long(listed), n.end(), 4) != n.end();
}

// One control sequence: parameters (after any private marker) and final byte.
void TakeControl(std::string_view params, char final, TerminalAnswers& answers) {
  const char marker = params.empty() ? '\0' : params[0];
  const bool isPrivate = marker == '?';
  if (marker == '?' || marker == '=' || marker == '>') params.remove_prefix(1);
  const std::vector<int> n = Numbers(params);
  if (IsAttributes(marker, final)) {
    TakeAttributes(marker, n, answers);
  } else if (final == 't' && n[0] == 6) {
    answers.CellPixels = SizeOf(n, 1, 2, LargestCellPixels);
  } else if (final == 't' && n[0] == 4) {
    answers.WindowPixels = SizeOf(n, 1, 2, LargestScreenPixels);
  } else if (final == 'S' && isPrivate && n.size() >= 3 && n[1] == 0) {
    if (n[0] == 1) answers.ColorRegisters = n[2];
    if (n[0] == 2) answers.SixelLimit = SizeOf(n, 3, 2, LargestScreenPixels);
  }
}

// The length of the answer at the start of `input`: 0 when it is not one, npos when it is
// cut off. Answers are a CSI sequence, or a string (APC, DCS, OSC) up to its terminator, of at
// most LongestAnswer bytes: only that much is ever looked at.
size_t AnswerLength(std::string_view input, TerminalAnswers& answers) {
  if (input.size() < 2) return input[0] == '\x1b' ? std::string_view::npos : 0;
  if (input[0] != '\x1b') return 0;
  const size_t cutOff = input.size() < LongestAnswer ? std::string_view::npos : 0;
  input = input.substr(0, LongestAnswer);
  if (input[1] == '[') {
    for (size_t at = 2; at < input.size(); ++at) {
      const unsigned char c = uint8_t(input[at]);
      if (c >= 0x40 && c <= 0x7E) {
        // Keys are control sequences too (arrows, function keys), but none of these.
        const char marker = at > 2 ? input[2] : '\0';
        if (!(c == 't' || IsAttributes(marker, char(c)) || (marker == '?' && c == 'S'))) return 0;
        TakeControl(input.substr(2, at - 2), char(c), answers);
        return at + 1;
      }
      if (c < 0x20 || c > 0x3F) return 0;
    }
    return cutOff;
  }
  if (input[1] == '_' || input[1] == 'P' || input[1] == ']') {
    const size_t end = input.find("\x1b\\", 2);
    if (end == std::string_view::npos) return cutOff;
    const std::string_view body = input.substr(2, end - 2);
    if (body.substr(0, 6) == "Gi=31;") answers.Kitty = body.substr(6) == "OK";
    return end + 2;
  }
  return 0;
}

}  // namespace

std::optional<Extent> Plausible(Extent size, int largest) {
  if (size.Width <= 0 || size.Height <= 0) return std::nullopt;
  return Extent{std::min(size.Width, largest), std::min(size.Height, largest)};
}

size_t ReadAnswers(std::string_view input, bool final, TerminalAnswers& answers) {
  size_t taken = 0;
  while (taken < input.size()) {
    const size_t length = AnswerLength(input.substr(taken), answers);
    if (length == std::string_view::npos && !final) break;
    if (length == 0 || length == std::string_view::npos) {
      answers.KeyTyped = true;
      ++taken;
    } else {
      taken += length;
    }
  }
  return taken;
}

void AnswerStream::Take(std::string_view input, Clock::time_point now,
                        TerminalAnswers& answers) {
  Expire(now, answers);
  const bool fresh = cutOff_.empty();
  cutOff_.append(input);
  const size_t taken = ReadAnswers(cutOff_, false, answers);
  cutOff_.erase(0, taken);
  // A new answer cut off began with this input.
  if (fresh || taken > 0) since_ = now;
}

std::optional<AnswerStream::Clock::time_point> AnswerStream::GiveUpAt() const {
  if (cutOff_.empty()) return std::nullopt;
  return since_ + patience_;
}

void AnswerStream::Expire(Clock::time_point now, TerminalAnswers& answers) {
  if (cutOff_.empty() || now < since_ + patience_) return;
  ReadAnswers(cutOff_, true, answers);
  cutOff_.clear();
}

int PollTimeout(std::optional<AnswerStream::Clock::time_point> wake) {
  if (!wake) return -1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*wake - AnswerStream::Clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

TerminalAnswers AskTerminal(int inFd, int outFd, std::string_view questions,
                            std::chrono::milliseconds deadline, AnswerStream& late) {
  TerminalAnswers answers;
  for (std::string_view left = questions; !left.empty();) {
    const ssize_t written = write(outFd, left.data(), left.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return answers;
    left.remove_prefix(size_t(written));
  }
  const Clock::time_point end = Clock::now() + deadline;
  std::array<char, 256> chunk{};
  while (!answers.Complete) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    pollfd wait{inFd, POLLIN, 0};
    const int ready = left > 0 ? poll(&wait, 1, int(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    const ssize_t got = ready > 0 ? read(inFd, chunk.data(), chunk.size()) : 0;
    if (got <= 0) break;
    late.Take({chunk.data(), size_t(got)}, Clock::now(), answers);
  }
  return answers;
}

bool OnlyAnswers(std::string_view input) {
  TerminalAnswers answers;
  ReadAnswers(input, true, answers);
  return !answers.KeyTyped;
}

}  // namespace kepl
