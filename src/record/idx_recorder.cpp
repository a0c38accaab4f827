#include "record/idx_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "record/frame_file.h"

namespace kepl {
namespace {

std::runtime_error WriteError(const std::string& path, int error) {
  return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

IdxRecorder::IdxRecorder(const std::string& path) : path_(path), fd_(CreateOutput(path)) {
  if (fd_ < 0) throw WriteError(path_, errno);
}

IdxRecorder::~IdxRecorder() {
  if (fd_ >= 0) ::close(fd_);
}

void IdxRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  int error = WriteAll(fd_, dac);
  if (error == 0) error = WriteAll(fd_, videoMemory);
  if (error != 0) {
    CutBack(fd_, whole_);
    throw WriteError(path_, error);
  }
  whole_ += off_t(dac.size() + videoMemory.size());
}

void IdxRecorder::Finish() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw WriteError(path_, errno);
}

}  // namespace kepl
