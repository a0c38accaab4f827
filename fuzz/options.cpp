// Fuzzes the command line: any arguments (the input split at NUL bytes) end either in options
// that keep the parser's promises or in status 0 or 64, never in an exception that escapes.
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "record/recorder.h"
#include "require.h"

// Turns the input into an argument list, parses it once, then checks either the returned status or
// the filled options. Nothing here catches, so an exception leaving the parser ends the run as a
// failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"kepl"};
  std::string arg;
  // Each NUL closes an argument, even an empty one: the bytes a, NUL, NUL, b give "kepl", "a", ""
  // and "b".
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      arg += char(data[i]);
      continue;
    }
    args.push_back(arg);
    arg.clear();
  }
  // The last argument needs no NUL after it; an input that ends in one gets no extra empty
  // argument.
  if (!arg.empty()) args.push_back(arg);
  std::vector<const char*> argv;
  // These pointers reach into the strings of args, so args must not change until parsing is done.
  for (const std::string& a : args) argv.push_back(a.c_str());

  kepl::Options options;
  const std::optional<int> status = kepl::ParseOptions(int(argv.size()), argv.data(), options);
  // With a status the options go unchecked; the promises below hold only for a command line that
  // was accepted.
  if (status) {
    kepl::Require(*status == 0 || *status == kepl::UsageStatus, "a refusal is status 0 or 64");
    return 0;
  }
  kepl::Require(!options.Frames || *options.Frames >= 1, "at least one frame");
  kepl::Require(!options.Record || kepl::RecordingTargetOf(options.Record->Path)->Kind ==
                                       options.Record->Kind,
                "a recording is of the kind its name tells");
  kepl::Require(!options.VideoFps ||
                    (options.Record->Format().Video &&
                     (*options.VideoFps == 60 || *options.VideoFps == 50 || *options.VideoFps == 30)),
                "a video's rate, 60, 50 or 30, and only with a video");
  kepl::Require(!options.Fps || (*options.Fps >= 1 && *options.Fps <= 1000), "1 to 1000 fps");
  kepl::Require(!options.Shape || *options.Shape == kepl::Aspect::FourByThree ||
                    *options.Shape == kepl::Aspect::Square,
                "a known aspect");
  // ColorDepth has Ansi16 too, which must not come out of the command line.
  kepl::Require(!options.Colors || *options.Colors == kepl::ColorDepth::TrueColor ||
                    *options.Colors == kepl::ColorDepth::Palette256,
                "a known colour depth");
  kepl::Require(!options.GraphicsMode || *options.GraphicsMode == kepl::Graphics::Auto ||
                    *options.GraphicsMode == kepl::Graphics::Kitty ||
                    *options.GraphicsMode == kepl::Graphics::Sixel ||
                    *options.GraphicsMode == kepl::Graphics::Blocks,
                "a known graphics mode");
  return 0;
}
