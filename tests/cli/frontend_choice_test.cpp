#include <gtest/gtest.h>

#include "cli/program.h"

namespace kepl {
namespace {

TEST(ChooseFrontend, TakesTheOneAskedForElseAWindowElseThisTerminal) {
  struct Case {
    bool Headless, Terminal, Display, OutputIsTerminal;
    std::optional<Frontend> Expected;
  };
  const Case cases[] = {
      {false, false, true, true, Frontend::Window},
      {false, false, false, true, Frontend::Terminal},
      {false, false, false, false, std::nullopt},
      {false, true, true, true, Frontend::Terminal},
      {false, true, false, false, std::nullopt},  // --terminal with the output redirected
      {true, false, false, false, Frontend::Headless},
  };
  for (const Case& c : cases) {
    Options options;
    options.Headless = c.Headless;
    options.Terminal = c.Terminal;
    EXPECT_EQ(ChooseFrontend(options, c.Display, c.OutputIsTerminal), c.Expected)
        << c.Headless << c.Terminal << c.Display << c.OutputIsTerminal;
  }
}

}  // namespace
}  // namespace kepl
