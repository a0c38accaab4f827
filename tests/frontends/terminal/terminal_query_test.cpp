/*
 * Feeds recorded terminal replies to the parser, the timed stream and the question round trip,
 * then checks which graphics mode the collected facts lead to. `ReadAnswers` fills a
 * `TerminalAnswers` from bytes and reports how many it used; `AnswerStream` keeps an unfinished
 * tail until more bytes or its time limit come; `AskTerminal` writes the questions, reads up to a
 * deadline and hands its tail to such a stream. The stream tests pass in made-up times and so need
 * no waiting, while the round trip runs over real pipes and the steady clock. `ChooseGraphics`
 * takes the same answers as its input.
 */
#include "frontends/terminal/terminal_query.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "frontends/terminal/graphics_choice.h"

namespace kepl {
namespace {

// The `t` answers give height before width, so `6;13;6t` is a cell 6 wide and 13 high, while the
// `?2` answer ending in `S` gives width first. The attributes answer comes last because it sets
// `Complete`; the 4 among its numbers is what sets `Sixel`.
constexpr std::string_view XtermAnswers =
    "\x1b[6;13;6t\x1b[4;780;720t\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c";
// This one has no `S` answers, so the colour registers and sixel limit must keep their defaults.
// Its attributes answer ends in an empty number, which must not stop it from counting as complete.
constexpr std::string_view KittyAnswers = "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[4;900;1100t\x1b[?62;c";

// With `final` set, an unfinished tail is used up as keys instead of being left for later, so the
// count must equal the input's whole length.
TerminalAnswers Read(std::string_view input, bool final = true) {
  TerminalAnswers answers;
  EXPECT_EQ(ReadAnswers(input, final, answers), input.size());
  return answers;
}

TEST(TerminalAnswers, ReadWhatEachKindOfTerminalSays) {
  TerminalAnswers xterm;
  xterm.Complete = xterm.Sixel = true;
  xterm.ColorRegisters = 256;
  xterm.CellPixels = Extent{6, 13};
  xterm.WindowPixels = Extent{720, 780};
  xterm.SixelLimit = Extent{1000, 1000};
  // The whole struct is compared, so a field the answers don't mention, `KeyTyped` among them,
  // must still have its default.
  EXPECT_EQ(Read(XtermAnswers), xterm);

  TerminalAnswers kitty;
  kitty.Complete = kitty.Kitty = true;
  kitty.CellPixels = Extent{10, 20};
  kitty.WindowPixels = Extent{1100, 900};
  EXPECT_EQ(Read(KittyAnswers), kitty);

  TerminalAnswers plain;
  plain.Complete = true;
  EXPECT_EQ(Read("\x1b[?1;2c"), plain) << "a VT100 that knows none of the questions";
  // A graphics reply alone does not prove support: it has to say OK.
  EXPECT_FALSE(Read("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?64;4c").Kitty);
}

// Every device attributes answer is an answer, whatever its marker: CTerm's primary one has
// `=`, and a secondary one (`>`) may come unasked; only a primary one ends the round trip.
TEST(TerminalAnswers, DeviceAttributesOfEveryMarkerAreAnswers) {
  // After `=`, a 4 means sixel only behind the complete five-number CTerm prefix: `=4c` ends the
  // round trip but sets neither flag, and a prefix cut to three numbers is not CTerm.
  const struct {
    std::string_view Input;
    bool Complete;
    bool CTerm;
    bool Sixel;
  } cases[] = {
      {"\x1b[=67;84;101;114;109;1;318c", true, true, false},
      {"\x1b[=67;84;101;114;109;1;4c", true, true, true},
      {"\x1b[=67;84;101;114;109c", true, true, false},
      {"\x1b[=67;84;101c", true, false, false},
      {"\x1b[=4c", true, false, false},
      {"\x1b[?62;4;22c", true, false, true},
      {"\x1b[>41;380;0c", false, false, false},
  };
  for (const auto& c : cases) {
    const TerminalAnswers answers = Read(c.Input);
    // `substr(1)` drops the escape byte, so that a failure message does not send a control
    // sequence to the terminal running the tests.
    EXPECT_FALSE(answers.KeyTyped) << c.Input.substr(1);
    EXPECT_EQ(answers.Complete, c.Complete) << c.Input.substr(1);
    EXPECT_EQ(answers.CTerm, c.CTerm) << c.Input.substr(1);
    EXPECT_EQ(answers.Sixel, c.Sixel) << c.Input.substr(1);
  }
  EXPECT_TRUE(Read("\x1b[<0;4c").KeyTyped) << "no attributes answer has that marker";
  // The `=` marker makes an answer only together with a final `c`.
  EXPECT_TRUE(Read("\x1b[=67S").KeyTyped);
}

TEST(TerminalAnswers, AnswerCutOffWaitsForTheRestAndKeysAmongThemAreNoticed) {
  TerminalAnswers answers;
  const std::string_view whole = "\x1b[6;20;10t";
  const std::string first = std::string(whole) + "\x1b[?62;";
  // Only the finished 10 bytes are used. The 6 bytes of the cut-off answer stay with the caller,
  // who must put them in front of whatever arrives next.
  EXPECT_EQ(ReadAnswers(first, false, answers), whole.size()) << "the cut-off answer is left";
  EXPECT_FALSE(answers.Complete);
  const std::string rest = first.substr(whole.size()) + "4c";
  // The same `answers` goes into both calls, since results add up over successive reads.
  EXPECT_EQ(ReadAnswers(rest, false, answers), rest.size());
  EXPECT_TRUE(answers.Complete && answers.Sixel && !answers.KeyTyped);

  EXPECT_TRUE(Read("q\x1b[?62c").KeyTyped);
  EXPECT_TRUE(Read("\x1b[?62c\x1b").KeyTyped) << "a lone Escape at the end is a key";
  EXPECT_TRUE(Read("\x1b[6;20").KeyTyped) << "cut off at the deadline";
}

TEST(TerminalAnswers, LateAnswersAreNotKeystrokes) {
  // One stray byte makes the whole input count as typed: `\x1b[?62c x` starts with a complete
  // answer and is still refused.
  const struct {
    std::string_view Input;
    bool Answers;
  } cases[] = {
      {"\x1b[?63;4c", true}, {"\x1b_Gi=31;OK\x1b\\", true}, {"\x1b[4;900;1100t", true},
      {"q", false},           {"\x1b[A", false},              {"\x1b", false},
      {"\x1b[?62c x", false},       {"\x1b[=67;84;101;114;109;1;318c", true},
      {"\x1b[>1;10;0c", true},
  };
  for (const auto& c : cases) EXPECT_EQ(OnlyAnswers(c.Input), c.Answers) << c.Input.substr(1);
}

// A terminal on the other ends of two pipes, its answers already written.
struct PipeTerminal {
  // `input` carries the terminal's answers to the code under test and `output` carries its
  // questions back; index 0 is the reading end of each, index 1 the writing end.
  std::array<int, 2> input{-1, -1};
  std::array<int, 2> output{-1, -1};
  PipeTerminal() {
    EXPECT_EQ(pipe(input.data()), 0);
    EXPECT_EQ(pipe(output.data()), 0);
  }
  ~PipeTerminal() {
    for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
  }
  std::string Questions() const {
    // The 16 spare bytes let a question too many show up in the comparison instead of being cut
    // off. The read blocks if nothing was written, so call this after `AskTerminal`.
    std::string asked(TerminalQuestions.size() + 16, '\0');
    asked.resize(size_t(read(output[0], asked.data(), asked.size())));
    return asked;
  }
};

TEST(TerminalAnswers, SizesAreClampedToWhatAScreenCanBe) {
  // Each side is clamped by itself, so `2147483647;20` keeps its 20. A number that is negative or
  // does not fit an int drops the whole size, even when the other side is good.
  const struct {
    std::string_view Input;
    std::optional<Extent> Cell;
    std::optional<Extent> Window;
    std::optional<Extent> SixelLimit;
  } cases[] = {
      {"\x1b[6;2147483647;2147483647t", Extent{LargestCellPixels, LargestCellPixels}, {}, {}},
      {"\x1b[6;99999999999999999999;7t", {}, {}, {}},  // beyond an int: no number
      {"\x1b[6;20011;7919t", Extent{LargestCellPixels, LargestCellPixels}, {}, {}},
      {"\x1b[6;-20;10t", {}, {}, {}},
      {"\x1b[4;65521;65521t", {}, Extent{LargestScreenPixels, LargestScreenPixels}, {}},
      {"\x1b[?2;0;2147483647;20S", {}, {}, Extent{LargestScreenPixels, 20}},
  };
  for (const auto& c : cases) {
    const TerminalAnswers answers = Read(c.Input);
    EXPECT_EQ(answers.CellPixels, c.Cell) << c.Input.substr(1);
    EXPECT_EQ(answers.WindowPixels, c.Window) << c.Input.substr(1);
    EXPECT_EQ(answers.SixelLimit, c.SixelLimit) << c.Input.substr(1);
  }
}

// Keys that begin as an answer does (Alt+Shift+P, Alt+], Alt+_, a lone Escape), and answers
// that never end, are keys once their time is over or they are longer than any answer.
TEST(AnswerStream, AnAnswerThatDoesNotFinishInItsTimeIsKeys) {
  using namespace std::chrono_literals;
  const AnswerStream::Clock::time_point start{};
  const struct {
    std::string_view Begun;
    std::string_view More;
  } cases[] = {{"\x1bP", "qq"}, {"\x1b]", "1"}, {"\x1b_", "G"}, {"\x1b", ""}, {"\x1b[?6", "2;"}};
  for (const auto& [begun, more] : cases) {
    AnswerStream stream(100ms);
    TerminalAnswers answers;
    stream.Take(begun, start, answers);
    // Further bytes do not extend the time: the limit stays 100 ms after the first byte, not after
    // this one.
    stream.Take(more, start + 50ms, answers);
    EXPECT_FALSE(answers.KeyTyped) << "still within its time: " << begun.substr(1);
    EXPECT_EQ(stream.GiveUpAt(), start + 100ms);
    stream.Expire(start + 99ms, answers);
    EXPECT_FALSE(answers.KeyTyped);
    // The limit itself is already too late: 99 ms still waits, 100 ms gives up.
    stream.Expire(start + 100ms, answers);
    EXPECT_TRUE(answers.KeyTyped) << begun.substr(1);
    EXPECT_EQ(stream.GiveUpAt(), std::nullopt);
  }

  // Each answer has its own time, from its first byte; whole ones are read as they come.
  AnswerStream stream(100ms);
  TerminalAnswers answers;
  stream.Take("\x1b[6;20;1", start, answers);
  // These bytes finish the size and begin a second answer, whose 100 ms run from here. It may
  // therefore end at 170 ms, before its own limit of 180 but well past the first one's.
  stream.Take("0t\x1b_Gi=31;O", start + 80ms, answers);
  EXPECT_EQ(answers.CellPixels, (Extent{10, 20}));
  stream.Take("K\x1b\\", start + 170ms, answers);
  EXPECT_TRUE(answers.Kitty && !answers.KeyTyped);

  // An answer that never ends is held no longer than the longest answer.
  AnswerStream endless(100ms);
  TerminalAnswers swallowed;
  const std::string chunk(256, 'x');
  endless.Take("\x1bP", start, swallowed);
  // Time stands still here, so only the length limit can end the wait. The count bounds the loop
  // at about 3 MB should that limit fail.
  for (int n = 0; n < 12000 && !swallowed.KeyTyped; ++n) endless.Take(chunk, start, swallowed);
  EXPECT_TRUE(swallowed.KeyTyped);
  EXPECT_LE(endless.Waiting(), LongestAnswer);
}

TEST(AskTerminal, OneRoundTripWithADeadline) {
  using namespace std::chrono_literals;
  PipeTerminal answering;
  // The answers wait in the pipe before anything is asked, so one thread can play both sides.
  ASSERT_EQ(write(answering.input[1], XtermAnswers.data(), XtermAnswers.size()),
            ssize_t(XtermAnswers.size()));
  AnswerStream late(100ms);
  const TerminalAnswers answers =
      AskTerminal(answering.input[0], answering.output[1], TerminalQuestions,
                  std::chrono::seconds(5), late);
  EXPECT_EQ(answering.Questions(), TerminalQuestions);
  EXPECT_TRUE(answers.Complete && answers.Sixel);
  EXPECT_EQ(late.Waiting(), 0u);

  // A slow one: the deadline passes in the middle of an answer, which is kept for the rest.
  PipeTerminal slow;
  const std::string_view partial = "\x1b[6;20;10t\x1b[?6";
  ASSERT_EQ(write(slow.input[1], partial.data(), partial.size()), ssize_t(partial.size()));
  const auto start = std::chrono::steady_clock::now();
  AnswerStream slowLate(100ms);
  TerminalAnswers early =
      AskTerminal(slow.input[0], slow.output[1], TerminalQuestions, 50ms, slowLate);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Bytes left at the deadline are not taken for keys here, unlike in `Read`: they move to
  // `slowLate`.
  EXPECT_FALSE(early.Complete || early.KeyTyped);
  EXPECT_EQ(early.CellPixels, (Extent{10, 20}));
  // The four bytes are `\x1b[?6`; together with `2;4c` they make a full attributes answer that
  // includes sixel.
  EXPECT_EQ(slowLate.Waiting(), 4u);
  slowLate.Take("2;4c", std::chrono::steady_clock::now(), early);
  EXPECT_TRUE(early.Complete && early.Sixel && !early.KeyTyped);
}

// kitty takes sixel's questions for a parse error; every other terminal is asked them.
TEST(TerminalQuestions, KittyIsNotAskedSixelsQuestions) {
  EXPECT_EQ(TerminalQuestionsFor("xterm-kitty"),
            "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c");
  // The cast gives the list a single element type, as a bare `nullptr` beside string literals
  // would not compile. Null stands for a TERM that is not set.
  for (const char* term : {static_cast<const char*>(nullptr), "xterm-256color", "foot"}) {
    EXPECT_EQ(TerminalQuestionsFor(term), TerminalQuestions) << (term ? term : "unset");
  }
}

TEST(GraphicsChoice, FromWhatWasAskedAndWhatTheTerminalSaid) {
  const TerminalAnswers none;
  TerminalAnswers kitty = Read(KittyAnswers);
  TerminalAnswers sixel = Read(XtermAnswers);
  TerminalAnswers fewRegisters = sixel;
  fewRegisters.ColorRegisters = 16;
  // Auto takes what the answers prove and falls back to blocks inside a multiplexer. An explicit
  // mode stands without any proof, but sixel still gives way when the terminal has reported just
  // 16 registers.
  const struct {
    Graphics Asked;
    const TerminalAnswers& Answers;
    bool Multiplexer;
    Graphics Chosen;
  } cases[] = {
      {Graphics::Auto, kitty, false, Graphics::Kitty},
      {Graphics::Auto, sixel, false, Graphics::Sixel},
      {Graphics::Auto, fewRegisters, false, Graphics::Blocks},
      {Graphics::Auto, none, false, Graphics::Blocks},
      {Graphics::Auto, kitty, true, Graphics::Blocks},
      {Graphics::Sixel, none, false, Graphics::Sixel},
      {Graphics::Sixel, fewRegisters, false, Graphics::Blocks},
      {Graphics::Kitty, none, true, Graphics::Kitty},
      {Graphics::Blocks, kitty, false, Graphics::Blocks},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseGraphics(c.Asked, c.Answers, c.Multiplexer), c.Chosen)
        << int(c.Asked) << " " << c.Multiplexer;
  }
  // Auto inside a multiplexer ends in blocks whatever the terminal says, so asking would gain
  // nothing.
  EXPECT_FALSE(NeedsAnswers(Graphics::Auto, true));
  EXPECT_FALSE(NeedsAnswers(Graphics::Blocks, false));
  EXPECT_TRUE(NeedsAnswers(Graphics::Sixel, true)) << "a mode asked for still needs the sizes";
}

TEST(GraphicsChoice, MultiplexersAndTerminalsThatCannotAddressTheirCursor) {
  // Any one sign is enough: the terminal's name, a non-empty second argument or a third one. An
  // empty second argument counts as not set, so `tmux-256color` is recognised by its name alone.
  EXPECT_TRUE(InsideMultiplexer("xterm-256color", "tmux-socket,1,0", nullptr));
  EXPECT_TRUE(InsideMultiplexer("screen.xterm-256color", nullptr, nullptr));
  EXPECT_TRUE(InsideMultiplexer("xterm", nullptr, "1234.pts-0.host"));
  EXPECT_TRUE(InsideMultiplexer("tmux-256color", "", nullptr));
  EXPECT_FALSE(InsideMultiplexer("xterm-kitty", "", nullptr));
  EXPECT_FALSE(InsideMultiplexer(nullptr, nullptr, nullptr));

  EXPECT_FALSE(AddressesCursor("dumb"));
  EXPECT_FALSE(AddressesCursor(nullptr));
  EXPECT_FALSE(AddressesCursor(""));
  EXPECT_TRUE(AddressesCursor("xterm-256color"));
  EXPECT_TRUE(AddressesCursor("no-such-terminal-here")) << "without a description, assumed";
}

}  // namespace
}  // namespace kepl
