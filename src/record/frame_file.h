// Recordings kept to whole frames: writes that go on after a signal, a file cut back to its
// last whole frame when a write fails (a full disk, a file-size limit), and outputs that take
// the place of an earlier file only once they are whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace kepl {

// "cannot write PATH: REASON", as every output fails: the reason the errno's, or in words.
std::runtime_error WriteError(const std::string& path, int error);
std::runtime_error WriteError(const std::string& path, const std::string& reason);

// 0, or the errno of the write that failed; a write cut short by a signal goes on.
int WriteAll(int fd, std::span<const uint8_t> bytes);

// Drops everything from `size` on; does nothing where that cannot be done (a pipe).
bool CutBack(int fd, off_t size);

// Every output file by one rule. A regular file (or none) at the target is replaced: the new
// one is written beside it, as a file without a name where the filesystem has them (else under
// a hidden name), and moved over it only when whole, with the permission bits of the file it
// replaces. A symbolic link is followed once, when the output is made: the file it led to then
// is the one replaced, and the link stays; a link that leads nowhere is refused. A FIFO or a
// device is written through in place. A file that cannot be replaced (another user's, in a
// sticky directory) is refused before anything is written.
class OutputFile {
 public:
  // With `replacing` false, whatever is at `path` is not looked at: the file is made beside it
  // to be claimed under a new name. Throws std::runtime_error "cannot write PATH: ..." when the
  // file cannot be made.
  explicit OutputFile(const std::string& path, bool replacing = true);
  // Never put in place: nothing is left but an earlier file.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int Fd() const { return fd_; }
  bool InPlace() const { return inPlace_; }
  // A name under which a child whose descriptor 3 is Fd() opens this very file, one that no
  // program takes for a protocol or an option.
  std::string ChildName() const;
  // Puts the file in place and closes it; throws naming the target.
  void Commit();
  // Commit when no earlier file is lost by it, else leave the earlier file as it is.
  void CommitUnlessReplacing();
  // Puts the file in place as `name`, in the directory of the path it was made for, unless that
  // exists, and then closes it: 0, or the errno (EEXIST when the name is taken, and another may
  // be tried).
  int Claim(const std::string& name);

 private:
  bool Resolve();
  bool ResolveOnce(bool& resolved);
  void OpenDirOf(const std::string& path);
  void MakeBeside();
  int Link(const std::string& name, bool replace);

  std::string path_;     // as given
  int dir_ = -1;         // the directory the file goes into, opened once
  std::string dirName_;  // its name, for a child that opens a hidden file there
  std::string name_;     // the entry replaced in it: the end of a symbolic link
  std::string hidden_;   // the name beside it, if the file has one
  int fd_ = -1;
  bool inPlace_ = false;
  bool replaces_ = false;
};

}  // namespace kepl
