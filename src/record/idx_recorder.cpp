#include "record/idx_recorder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kepl {
namespace {

std::runtime_error WriteError(const std::string& path) {
  return std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

IdxRecorder::IdxRecorder(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
  if (!file_) throw WriteError(path_);
}

IdxRecorder::~IdxRecorder() {
  if (file_) std::fclose(file_);
}

void IdxRecorder::Frame(const Picture& videoMemory, const Dac& dac) {
  if (std::fwrite(dac.data(), 1, dac.size(), file_) != dac.size() ||
      std::fwrite(videoMemory.data(), 1, videoMemory.size(), file_) != videoMemory.size()) {
    throw WriteError(path_);
  }
}

void IdxRecorder::Finish() {
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) throw WriteError(path_);
}

}  // namespace kepl
