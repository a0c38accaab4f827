#include "record/recorder.h"

#include "record/gif_recorder.h"
#include "record/idx_recorder.h"
#include "record/raw_recorder.h"

namespace kepl {
namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool IsRecordingTarget(const std::string& target) {
  return target == StandardOutputTarget || EndsWith(target, ".idx") || EndsWith(target, ".gif") ||
         EndsWith(target, ".rgb");
}

std::unique_ptr<Recorder> OpenRecorder(const std::string& target) {
  if (EndsWith(target, ".idx")) return std::make_unique<IdxRecorder>(target);
  if (EndsWith(target, ".gif")) return std::make_unique<GifRecorder>(target);
  return std::make_unique<RawRecorder>(target);
}

}  // namespace kepl
