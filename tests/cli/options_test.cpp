#include <gtest/gtest.h>

#include <optional>
#include <tuple>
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

TEST(ParseOptions, PresentsWaitForTheDisplayUnlessVsyncIsOff) {
  const std::tuple<std::vector<const char*>, std::optional<int>, bool> cases[] = {
      {{"kepl"}, std::nullopt, true},
      {{"kepl", "--vsync", "on"}, std::nullopt, true},
      {{"kepl", "--vsync", "off"}, std::nullopt, false},
      {{"kepl", "--vsync", "0"}, UsageStatus, true},
      {{"kepl", "--vsync", "off", "--unlimited"}, UsageStatus, true},  // never waits anyway
  };
  for (const auto& [argv, status, vsync] : cases) {
    Options options;
    EXPECT_EQ(ParseOptions(int(argv.size()), argv.data(), options), status) << argv.size();
    if (!status) EXPECT_EQ(options.Vsync, vsync) << argv.size();
  }
}

}  // namespace
}  // namespace kepl
