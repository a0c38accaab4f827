// The font file of a run, read once: the first Read reads it with the host's file calls, and
// every later one, whoever asks (the command line checking a message against it, then the show),
// gets what that read got, so that a pipe is read only once and the cause of a failure is the
// one the show reports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace kepl {

class FontFile {
 public:
  explicit FontFile(std::string path) : path_(std::move(path)) {}

  // Fills `font`, which the file must fill completely; every Read asks for as many bytes as the
  // first. The first waits on a pipe with nothing in it yet for as long as `giveUp` says no, and
  // then takes what came as all there is.
  FileResult Read(std::span<uint8_t> font, const std::function<bool()>& giveUp);

  const std::string& Path() const { return path_; }
  // What the read got; none before it.
  const std::optional<FileResult>& Result() const { return result_; }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
  std::optional<FileResult> result_;
};

}  // namespace kepl
