// Where the font file is read from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kepl {

inline constexpr const char* FontFileName = "vc-van1.dat";

// An explicit path is used as it is. Otherwise the file in the current directory, else the copy
// beside the executable, else the installed one; when none is there, the current directory's
// name, whose absence the show then reports.
std::string FindFontFile(const std::optional<std::string>& explicitPath,
                         const std::filesystem::path& executableDir,
                         const std::filesystem::path& dataDir);

// The directory of the running executable, or empty when it cannot be told.
std::filesystem::path ExecutableDir();

// The installed data directory, `fromExecutable` (such as "../share/kepl") away from the
// executable's directory; empty when that is not known.
std::filesystem::path InstalledDataDir(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& fromExecutable);

}  // namespace kepl
