#include "cli/module.h"

#include <dlfcn.h>

#include <filesystem>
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

}  // namespace

void* ModuleEntry(const std::string& name) {
  const std::string file = "kepl-" + name + ".so";
  // Every symbol bound at once: a library that is missing shows here, not in the middle of a run.
  void* const module = dlopen(ModulePath(file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) throw ModuleError(file + ": " + dlerror());
  const std::string entry = "kepl_module_" + name;
  void* const function = dlsym(module, entry.c_str());
  if (!function) throw ModuleError(file + " has no " + entry);
  return function;
}

}  // namespace kepl
