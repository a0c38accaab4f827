#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/std_streams.h"
#include "platform/exit_status.h"
#include "platform/random.h"
#include "scroller/code_page.h"

namespace kepl {
namespace {

// The edit distance with transpositions (optimal string alignment).
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string_view WithoutDashes(std::string_view word) {
  return word.substr(std::min(word.find_first_not_of('-'), word.size()));
}

// The refusal of a word that names no option, with the nearest option's name when it is near:
// a slip of one letter in a short word, of two in a longer one.
std::string UnknownOption(std::string_view word) {
  const std::string_view bare = WithoutDashes(word);
  const OptionInfo* nearest = nullptr;
  size_t best = bare.size() < 5 ? 2 : 3;
  for (const OptionInfo& option : OptionTable()) {
    const size_t distance = EditDistance(bare, WithoutDashes(option.Name));
    if (distance < best) {
      best = distance;
      nearest = &option;
    }
  }
  const std::string refusal = "no option " + ShownText(word);
  if (!nearest) return refusal + "; kepl " + NameOf(Option::Help) + " lists them";
  return refusal + "; did you mean " + std::string(nearest->Name) + "?";
}

// By its long or short name.
const OptionInfo* FindOption(std::string_view name) {
  const std::span<const OptionInfo> table = OptionTable();
  const auto found = std::find_if(table.begin(), table.end(), [name](const OptionInfo& option) {
    return option.Name == name || (!option.Short.empty() && option.Short == name);
  });
  return found == table.end() ? nullptr : &*found;
}

// By its long name or, as getopt_long takes them, a start of one that no other name shares;
// else none, and the refusal.
const OptionInfo* LongOption(std::string_view name, std::string& refusal) {
  if (const OptionInfo* exact = FindOption(name)) return exact;
  std::vector<const OptionInfo*> starting;
  for (const OptionInfo& option : OptionTable()) {
    if (name.size() > 2 && option.Name.starts_with(name)) starting.push_back(&option);
  }
  if (starting.size() == 1) return starting.front();
  if (starting.empty()) {
    refusal = UnknownOption(name);
    return nullptr;
  }
  refusal = "option " + ShownText(name) + " is ambiguous:";
  for (const OptionInfo* option : starting) {
    refusal += (option == starting.front() ? " " : ", ") + std::string(option->Name);
  }
  return nullptr;
}

CommandLineEnd Refusal(const std::string& line) { return {UsageStatus, "kepl: " + line + "\n"}; }

// The refusal of the first option given that lacks what it needs or meets the one it
// contradicts; empty when there is none.
std::string Relations(const Options& options) {
  if (std::string refusal = TwoFrontendsAsked(options); !refusal.empty()) return refusal;
  for (const OptionInfo* option : options.Given) {
    const std::string name(option->Name);
    if (!option->Needs.Empty() &&
        std::none_of(options.Given.begin(), options.Given.end(),
                     [&](const OptionInfo* given) { return option->Needs.Has(given->Id); })) {
      return name + " needs " + NamesListed(option->Needs);
    }
    for (const OptionInfo* other : options.Given) {
      if (option->Contradicts(other->Id)) {
        return name + " cannot go with " + std::string(other->Name);
      }
    }
  }
  const std::string record = NameOf(Option::Record);
  if (options.VideoFps && !options.Record->Format().Video) {
    return NameOf(Option::VideoFps) + " needs a video: " + record + " " +
           TargetNames(&RecordingFormat::Video);
  }
  if (options.Quality && !options.Record->Format().Lossy()) {
    return NameOf(Option::Quality) + " needs a lossy video: " + record + " " +
           TargetNames(&RecordingFormat::Lossy);
  }
  return "";
}

// One option with its value, if it takes one: stored, or the refusal; the end of the line for
// --help and --version.
std::optional<CommandLineEnd> Take(const OptionInfo& option, std::optional<std::string_view> value,
                                   Options& options) {
  const std::string name(option.Name);
  const bool takes = option.Value.Kind != ValueKind::Switch;
  if (!takes && value) return Refusal(name + " takes no value");
  if (option.Ends) return CommandLineEnd{0, option.Ends()};
  if (takes && !value) {
    Options scratch;
    return Refusal(name + " needs " + ValueName(option) + ", " + option.Value.Store("", scratch));
  }
  if (const std::string what = option.Value.Store(value.value_or(""), options); !what.empty()) {
    return Refusal(name + " takes " + what + ", not '" + ShownText(*value) + "'");
  }
  if (!options.Has(option.Id)) options.Given.push_back(&option);
  return std::nullopt;
}

}  // namespace

std::optional<CommandLineEnd> ReadCommandLine(std::span<const char* const> args,
                                              Options& options) {
  bool ended = false;  // by --, after which every word is an operand, and kepl takes none
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!ended && arg == "--") {
      ended = true;
      continue;
    }
    if (ended || arg.size() < 2 || arg[0] != '-') {
      return Refusal("'" + ShownText(arg) + "' is no option: kepl takes options alone");
    }
    const auto next = [&]() -> std::optional<std::string_view> {
      if (i + 1 < args.size()) return std::string_view(args[++i]);
      return std::nullopt;
    };
    std::optional<CommandLineEnd> end;
    if (arg[1] == '-') {  // --name, --name=value or --name value
      const size_t equals = arg.find('=');
      std::string refusal;
      const OptionInfo* option = LongOption(arg.substr(0, equals), refusal);
      if (!option) return Refusal(refusal);
      std::optional<std::string_view> value;
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (option->Value.Kind != ValueKind::Switch) {
        value = next();
      }
      end = Take(*option, value, options);
    } else {  // -h, or short options together (-hV), the last one perhaps with its value
      for (size_t at = 1; at < arg.size() && !end; ++at) {
        const OptionInfo* option = FindOption(std::string{'-', arg[at]});
        if (!option) return Refusal(UnknownOption(arg));
        std::optional<std::string_view> value;
        if (option->Value.Kind != ValueKind::Switch) {
          value = at + 1 < arg.size() ? arg.substr(at + 1) : next();
          at = arg.size();
        }
        end = Take(*option, value, options);
      }
    }
    if (end) return end;
  }
  if (const std::string refusal = Relations(options); !refusal.empty()) return Refusal(refusal);
  // The one place a run without --seed gets its seed: from here on it is known, and told.
  if (!options.Has(Option::Seed)) options.Seed = TimeOfDaySeed();
  return std::nullopt;
}

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options) {
  const std::optional<CommandLineEnd> end =
      ReadCommandLine(std::span(argv, size_t(argc)).subspan(argc > 0 ? 1 : 0), options);
  if (!end) return std::nullopt;
  if (end->Status == 0) {
    std::fputs(end->Text.c_str(), stdout);
  } else {
    WriteLine(std::string_view(end->Text).substr(0, end->Text.size() - 1));  // its line break
  }
  // Help or a version nobody can read (a full disk, a reader gone) is no success.
  if (end->Status == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    std::fputs("kepl: cannot write to standard output\n", stderr);
    return OutputErrorStatus;
  }
  return end->Status;
}

}  // namespace kepl
