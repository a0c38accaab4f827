#include <gtest/gtest.h>

#include "cli/program.h"

namespace kepl {
namespace {

TEST(ChooseFrontend, TakesTheOneAskedForElseAWindowElseThisTerminal) {
  struct Case {
    bool Headless, Terminal, Root, Display, OutputIsTerminal;
    std::optional<Frontend> Expected;
  };
  const Case cases[] = {
      {false, false, false, true, true, Frontend::Window},
      {false, false, false, false, true, Frontend::Terminal},
      {false, false, false, false, false, std::nullopt},
      {false, true, false, true, true, Frontend::Terminal},
      {false, true, false, false, false, std::nullopt},  // --terminal with the output redirected
      {true, false, false, false, false, Frontend::Headless},
      {false, false, true, true, true, Frontend::Window},  // the screensaver
      {false, false, true, false, true, std::nullopt},     // ... never in the terminal
  };
  for (const Case& c : cases) {
    Options options;
    options.Headless = c.Headless;
    options.Terminal = c.Terminal;
    options.Root = c.Root;
    EXPECT_EQ(ChooseFrontend(options, c.Display, c.OutputIsTerminal), c.Expected)
        << c.Headless << c.Terminal << c.Root << c.Display << c.OutputIsTerminal;
  }
}

}  // namespace
}  // namespace kepl
