#include <gtest/gtest.h>

#include <vector>

#include "cli/options.h"

namespace kepl {
namespace {

TEST(ParseOptions, ChoicesBecomeTheirValuesAndOnlyTheirNamesAreTaken) {
  struct Case {
    std::vector<const char*> Args;
    std::optional<int> Status;
    ColorDepth Colors;
    Aspect Shape;
  };
  const Case cases[] = {
      {{}, std::nullopt, ColorDepth::TrueColor, Aspect::FourByThree},
      {{"--colors", "256"}, std::nullopt, ColorDepth::Palette256, Aspect::FourByThree},
      {{"--colors", "truecolor"}, std::nullopt, ColorDepth::TrueColor, Aspect::FourByThree},
      {{"--aspect", "square"}, std::nullopt, ColorDepth::TrueColor, Aspect::Square},
      {{"--aspect", "4:3"}, std::nullopt, ColorDepth::TrueColor, Aspect::FourByThree},
      // The numbers the names are stored as are no names.
      {{"--colors", "1"}, UsageStatus, ColorDepth::TrueColor, Aspect::FourByThree},
      {{"--aspect", "1"}, UsageStatus, ColorDepth::TrueColor, Aspect::FourByThree},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"kepl"};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    Options options;
    const std::string shown = c.Args.empty() ? "(none)" : std::string(c.Args[0]) + " " + c.Args[1];
    EXPECT_EQ(ParseOptions(int(argv.size()), argv.data(), options), c.Status) << shown;
    if (c.Status) continue;
    EXPECT_EQ(options.Colors, c.Colors) << shown;
    EXPECT_EQ(options.Shape, c.Shape) << shown;
  }
}

}  // namespace
}  // namespace kepl
