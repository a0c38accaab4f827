#include "record/idx_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace kepl {

IdxRecorder::IdxRecorder(const std::string& path) : path_(path), file_(path) {}

void IdxRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  int error = WriteAll(file_.Fd(), dac);
  if (error == 0) error = WriteAll(file_.Fd(), videoMemory);
  if (error != 0) {
    // The whole frames go in place, unless that would cost an earlier file.
    CutBack(file_.Fd(), whole_);
    // A failure within the very first frame puts no file in place.
    if (whole_ > 0) file_.CommitUnlessReplacing();
    throw WriteError(path_, error);
  }
  // Moves on only after both writes succeed: 64,768 after one frame, 129,536 after two.
  whole_ += off_t(dac.size() + videoMemory.size());
}

void IdxRecorder::Finish() { file_.Commit(); }

}  // namespace kepl
