#include "cli/font_path.h"

#include <array>
#include <system_error>

namespace kepl {
namespace {

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::string FindFontFile(const std::optional<std::string>& explicitPath,
                         const std::filesystem::path& executableDir,
                         const std::filesystem::path& dataDir) {
  if (explicitPath) return *explicitPath;
  const std::array<std::filesystem::path, 2> fallbacks{executableDir, dataDir};
  if (!Exists(FontFileName)) {
    for (const auto& dir : fallbacks) {
      if (!dir.empty() && Exists(dir / FontFileName)) return (dir / FontFileName).string();
    }
  }
  return FontFileName;
}

std::filesystem::path ExecutableDir() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path InstalledDataDir(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& fromExecutable) {
  if (executableDir.empty()) return {};
  return (executableDir / fromExecutable).lexically_normal();
}

}  // namespace kepl
