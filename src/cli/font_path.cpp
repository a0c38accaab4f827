/*
 * Lists the places a font file may be, picks the first that exists, and words the lines a user
 * reads when the font cannot be read. An empty path stands for a directory that is not known, and
 * the steps hand it on or leave it out instead of failing. FontPathOf joins the lookup for a run,
 * while the functions that word a line work only from the places and read result they are given.
 */
#include "cli/font_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/options.h"
#include "scroller/scroller.h"

namespace kepl {
namespace {

// The link itself is examined, not its target, so a dangling link counts as there. The error code
// keeps a path that cannot be examined from throwing; it counts as absent.
bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::vector<std::string> FontFilePlaces(const std::optional<std::string>& explicitPath,
                                        const std::filesystem::path& executableDir,
                                        const std::filesystem::path& dataDir) {
  if (explicitPath) return {*explicitPath};
  std::vector<std::string> places{FontFileName};
  for (const auto& dir : {executableDir, dataDir}) {
    // An empty directory joined with the name would give the bare name again, a repeat of the
    // first place.
    if (!dir.empty()) places.push_back((dir / FontFileName).string());
  }
  return places;
}

std::string FindFontFile(const std::optional<std::string>& explicitPath,
                         const std::filesystem::path& executableDir,
                         const std::filesystem::path& dataDir) {
  const std::vector<std::string> places = FontFilePlaces(explicitPath, executableDir, dataDir);
  const auto found = std::find_if(places.begin(), places.end(),
                                  [](const std::string& place) { return Exists(place); });
  // front() is valid because the list holds at least the explicit path or the bare file name.
  return found == places.end() ? places.front() : *found;
}

std::string FontNotFoundLine(const std::vector<std::string>& places) {
  std::string line = "kepl: no font file at ";
  for (size_t i = 0; i < places.size(); ++i) {
    // Three places read "a, b or c", two read "a or b".
    if (i > 0) line += i + 1 == places.size() ? " or " : ", ";
    line += places[i];
  }
  const OptionInfo& font = RowOf(Option::Font);
  return line + "; " + std::string(font.Name) + " " + ValueName(font) + " names another";
}

std::string FontFailureLine(const FileResult& read, const std::string& path,
                            const std::vector<std::string>& places) {
  if (!read.Failed()) return "";
  const std::string start = "kepl: cannot read the font file at " + path + ": ";
  const std::string needed = std::to_string(FontSize);
  switch (*read.Cause) {
    case Failure::FileMissing:
    case Failure::PathMissing: return FontNotFoundLine(places);
    case Failure::AccessDenied: return start + std::strerror(read.HostError);
    case Failure::ShortFile:
      // What the one read got, even where the file has changed since.
      if (!read.PlainFile) {
        return start + "fewer than the " + needed + " bytes of a font came from it";
      }
      return start + "it holds " + std::to_string(read.BytesRead) + " bytes, not the " + needed +
             " of a font";
    default: return "";
  }
}

std::filesystem::path ExecutableDir() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // The empty path makes InstalledDataDir return empty too, so FontFilePlaces is left with the
  // current directory alone.
  return error ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path InstalledDataDir(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& fromExecutable) {
  if (executableDir.empty()) return {};
  // Folds ".." by text alone: /usr/bin with ../share/kepl gives /usr/share/kepl.
  return (executableDir / fromExecutable).lexically_normal();
}

std::filesystem::path InstalledFontDir(const std::filesystem::path& executableDir) {
  return InstalledDataDir(executableDir, KEPL_DATA_FROM_BIN);
}

std::string WindowIconPath() {
  const std::filesystem::path dir = ExecutableDir();
  for (const auto& place : {dir, InstalledFontDir(dir)}) {
    // Without the check for empty, an unknown directory would mean a search of the current one.
    if (!dir.empty() && Exists(place / WindowIconFileName)) return place / WindowIconFileName;
  }
  return "";
}

std::string FontPathOf(const std::optional<std::string>& explicitPath) {
  const std::filesystem::path executableDir = ExecutableDir();
  return FindFontFile(explicitPath, executableDir, InstalledFontDir(executableDir));
}

}  // namespace kepl
