#include "frontends/door/door_line.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace kepl {
namespace {

// How long a caller may take no byte at all before what is left for them is given up.
constexpr std::chrono::seconds Patience{1};
// At most this much is read at once: the caller's bytes are a stranger's.
constexpr size_t ReadBound = 512;

}  // namespace

DoorLine::DoorLine(int in, int out, std::optional<uint32_t> baud)
    : in_(in), out_(out), savedFlags_(fcntl(out, F_GETFL)) {
  if (baud) bytesPerSecond_ = std::max<uint32_t>(*baud / 10, 1);
  if (savedFlags_ >= 0) fcntl(out_, F_SETFL, savedFlags_ | O_NONBLOCK);
}

DoorLine::~DoorLine() {
  if (savedFlags_ >= 0) fcntl(out_, F_SETFL, savedFlags_);
}

void DoorLine::Send(std::string_view bytes) {
  // An idle line starts its time anew: the time it had nothing to send is gone.
  if (bytesPerSecond_ && start_) {
    const Clock::time_point now = Clock::now();
    if (Idle(now)) {
      start_ = now;
      sent_ = 0;
    }
  }
  queue_ += TelnetEscaped(bytes);
  CatchUp();
}

size_t DoorLine::Allowed(Clock::time_point now) const {
  if (!bytesPerSecond_) return queue_.size();
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - *start_);
  const auto carried = uint64_t(elapsed.count()) * *bytesPerSecond_ / 1000000;
  return size_t(std::min<uint64_t>(carried > sent_ ? carried - sent_ : 0, queue_.size()));
}

bool DoorLine::CatchUp() {
  if (hungUp_) queue_.clear();
  if (queue_.empty()) return true;
  const Clock::time_point now = Clock::now();
  if (!start_) start_ = now;
  // The first byte goes at once, as a line starts sending.
  const size_t allowed = std::max<size_t>(Allowed(now), sent_ == 0 ? 1 : 0);
  size_t written = 0;
  while (written < allowed) {
    const ssize_t part = write(out_, queue_.data() + written, allowed - written);
    if (part > 0) {
      written += size_t(part);
    } else if (part < 0 && errno == EINTR) {
      continue;
    } else {
      if (part < 0 && errno != EAGAIN) hungUp_ = true;  // EPIPE, a reset: the caller is gone
      break;
    }
  }
  sent_ += written;
  queue_.erase(0, written);
  if (hungUp_) queue_.clear();
  return queue_.empty();
}

DoorLine::Clock::time_point DoorLine::CarriedBy(uint64_t bytes) const {
  return *start_ + std::chrono::microseconds(bytes * 1000000 / *bytesPerSecond_ + 1);
}

bool DoorLine::Idle(Clock::time_point now) const {
  return queue_.empty() && (!start_ || now >= CarriedBy(sent_));
}

std::optional<DoorLine::Clock::time_point> DoorLine::NextSendAt() const {
  if (!bytesPerSecond_ || queue_.empty() || !start_) return std::nullopt;
  // Wakes for a hundredth of a second's bytes at a time, or the rest if it is less.
  const uint64_t chunk =
      std::min<uint64_t>(queue_.size(), std::max<uint64_t>(*bytesPerSecond_ / 100, 1));
  return CarriedBy(sent_ + chunk);
}

std::optional<DoorLine::Clock::time_point> DoorLine::FreeAt(Clock::time_point now,
                                                            size_t more) const {
  if (!bytesPerSecond_) return queue_.empty() ? std::optional(now) : std::nullopt;
  // An idle line starts anew with the next bytes, as Send does.
  const auto carrying = std::chrono::microseconds(uint64_t(more) * 1000000 / *bytesPerSecond_);
  if (Idle(now)) return now + carrying;
  return std::max(now, CarriedBy(sent_ + queue_.size()) + carrying);
}

// Time held back by the line's speed is no fault of the caller's: only time in which the line
// lets bytes go and the caller takes none counts towards giving up.
void DoorLine::Drain() {
  size_t left = queue_.size();
  Clock::time_point progress = Clock::now();
  while (!CatchUp()) {
    const Clock::time_point now = Clock::now();
    const bool held = Allowed(now) == 0;
    if (queue_.size() < left || held) {
      left = queue_.size();
      progress = now;
    }
    if (now >= progress + Patience) break;
    const std::optional<Clock::time_point> next = NextSendAt();
    const Clock::time_point until = held && next ? *next : progress + Patience;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    pollfd out{out_, POLLOUT, 0};
    poll(&out, held ? 0 : 1, int(std::max<int64_t>(wait, 0)));
  }
  queue_.clear();
}

void DoorLine::Read(std::string& data) {
  std::array<char, ReadBound> input{};
  const ssize_t got = read(in_, input.data(), input.size());
  if (got > 0) {
    telnet_.Take({input.data(), size_t(got)}, data);
  } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
    hungUp_ = true;
  }
}

}  // namespace kepl
