// Where the font file is read from, and what a user is told when it is nowhere or cannot be
// read; where the window's icon is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace kepl {

inline constexpr const char* FontFileName = "vc-van1.dat";
// The window's icon, made by the build (packaging/) beside the executable and installed beside
// the font.
inline constexpr const char* WindowIconFileName = "kepl-window.bmp";

// Where the font is looked for, in order: an explicit path alone; else the current directory,
// the copy beside the executable, the installed one (an empty directory is left out).
std::vector<std::string> FontFilePlaces(const std::optional<std::string>& explicitPath,
                                        const std::filesystem::path& executableDir,
                                        const std::filesystem::path& dataDir);

// The first of the places that exists; when none does, the first, whose absence the show then
// reports.
std::string FindFontFile(const std::optional<std::string>& explicitPath,
                         const std::filesystem::path& executableDir,
                         const std::filesystem::path& dataDir);

// The line that follows the failure line of a font not found: the places, and --font.
std::string FontNotFoundLine(const std::vector<std::string>& places);

// The line that follows the failure line of the font at `path`, told by what its one read got:
// for a font not found, the places it was looked for (FontNotFoundLine); for one that could not
// be read (access denied or a directory; shorter than a font), the path and the cause. Empty for
// any other failure.
std::string FontFailureLine(const FileResult& read, const std::string& path,
                            const std::vector<std::string>& places);

// The directory of the running executable, or empty when it cannot be told.
std::filesystem::path ExecutableDir();

// The installed data directory, `fromExecutable` (such as "../share/kepl") away from the
// executable's directory; empty when that is not known.
std::filesystem::path InstalledDataDir(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& fromExecutable);

// Where the package installs the font, found from the executable's own place.
std::filesystem::path InstalledFontDir(const std::filesystem::path& executableDir);

// The window's icon beside the executable, else the installed one; empty when neither is there.
std::string WindowIconPath();

// The font file a run reads: FindFontFile from this executable's places.
std::string FontPathOf(const std::optional<std::string>& explicitPath);

}  // namespace kepl
