// Fuzzes the font loader with files of any content and length: 2048 bytes or more load their
// first 2048, anything shorter is the short-read failure with its line, and nothing else occurs.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "require.h"
#include "scroller/message.h"
#include "scroller/scroller.h"
#include "support/test_platform.h"

namespace kepl {
namespace {

// An anonymous in-memory file, opened by the loader through its /proc name: no file is left
// behind when a run stops.
struct ScratchFile {
  int Fd;
  std::string Path;
};

const ScratchFile& Scratch() {
  static const ScratchFile file = [] {
    const int fd = memfd_create("kepl-font", 0);
    Require(fd >= 0, "an in-memory file can be made");
    return ScratchFile{fd, "/proc/self/fd/" + std::to_string(fd)};
  }();
  return file;
}

void WriteScratch(const uint8_t* data, size_t size) {
  const int fd = Scratch().Fd;
  Require(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == ssize_t(size), "input written");
}

}  // namespace
}  // namespace kepl

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kepl;
  WriteScratch(data, size);
  testing::TestPlatform platform(1, std::nullopt, Scratch().Path);
  auto scroller = std::make_unique<Scroller>();
  int status = 0;
  try {
    scroller->LoadFontAndMessage(platform, ScrollerMessage());
  } catch (const ProgramExit& exit) {
    status = exit.Status;
  }
  if (size < FontSize) {
    Require(status == 100, "a short font ends with status 100");
    Require(platform.FailureLine == "Runtime error 100 at 0001:0071.\n", "with the read's line");
    return 0;
  }
  Require(status == 0 && platform.FailureLine.empty(), "a font of 2048 bytes or more loads");
  Require(std::equal(scroller->Font.begin(), scroller->Font.end(), data), "its first 2048 bytes");
  Require(scroller->MessageIndex == 2 && scroller->MessageLength == 255, "and the message is set");
  return 0;
}
