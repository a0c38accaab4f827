#include "cli/module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "cli/font_path.h"

namespace kepl {
namespace {

// Beside the executable first, where the build puts modules, then where they are installed
// (found from the executable's own place, as the font is).
std::filesystem::path ModulePath(const std::string& file) {
  const std::filesystem::path executableDir = ExecutableDir();
  const std::filesystem::path beside = executableDir / file;
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside;
  return InstalledDataDir(executableDir, KEPL_MODULES_FROM_BIN) / file;
}

// Why another user could have put `place` there, or could change it; nothing when only root or
// the user running kepl can. A world-writable directory with the sticky bit (/tmp) lets no
// one else replace what is in it, and what is in it is looked at in its turn.
std::optional<std::string> Untrusted(const std::filesystem::path& place, bool isFile) {
  struct stat info {};
  if (::stat(place.c_str(), &info) != 0) return place.string() + " cannot be looked at";
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    return place.string() + " belongs to another user";
  }
  const bool shared = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (shared && (isFile || (info.st_mode & S_ISVTX) == 0)) {
    return place.string() + " may be written by other users";
  }
  return std::nullopt;
}

// A module is loaded only from where no one else can have planted it: the file and every
// directory above it (as ssh checks its keys). Returns the path to load, with no link in it.
std::filesystem::path TrustedModule(const std::filesystem::path& path, const std::string& file) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return path;  // not there: dlopen says so
  std::optional<std::string> why = Untrusted(real, true);
  for (std::filesystem::path dir = real.parent_path(); !why; dir = dir.parent_path()) {
    why = Untrusted(dir, false);
    if (dir == dir.root_path()) break;
  }
  if (why) throw ModuleError(file + ": not loaded from " + real.string() + ": " + *why);
  return real;
}

}  // namespace

void* ModuleEntry(const std::string& name) {
  const std::string file = "kepl-" + name + ".so";
  const std::filesystem::path path = TrustedModule(ModulePath(file), file);
  // Every symbol bound at once: a library that is missing shows here, not in the middle of a run.
  void* const module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) throw ModuleError(file + ": " + dlerror());
  const std::string entry = "kepl_module_" + name;
  void* const function = dlsym(module, entry.c_str());
  if (!function) throw ModuleError(file + " has no " + entry);
  return function;
}

}  // namespace kepl
