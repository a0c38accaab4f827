// kepl-docs writes, at build time, what is made from the option table: the manual page (its
// hand-kept parts from a template, whose slots take the synopsis, the options, the keys, the
// exit statuses and the examples) and the bash, zsh and fish completions.
//   kepl-docs man TEMPLATE VERSION OUT | kepl-docs bash|zsh|fish OUT
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/frontends.h"
#include "cli/help.h"
#include "record/recorder.h"

namespace kepl {
namespace {

// Swaps every `from` for `to`, left to right. `from` must not be empty, since an empty string is
// found at every position and the loop would not end.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a `to` that contains `from`, such as `\e` for
  // `\`, is not matched again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Text, Choice and File options all count; Zsh writes these as `--name=`.
bool TakesValue(const OptionInfo& option) { return option.Value.Kind != ValueKind::Switch; }

// The text as roff prints it: backslashes and minus signs escaped.
std::string Roff(std::string_view text) {
  // Backslashes go first: the other way round, the backslash added before a minus would itself be
  // escaped. `a\b-c` becomes `a\eb\-c`.
  return Replaced(Replaced(std::string(text), "\\", "\\e"), "-", "\\-");
}

// The period is added whatever the text ends in, so callers pass text without one. The cast is
// needed because toupper is undefined for a negative char.
std::string Sentence(std::string text) {
  if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
  return text + ".";
}

// The tag line of an option: its names in bold, a value in italics, a choice's words in bold.
std::string ManTag(const OptionInfo& option) {
  std::string names = Roff(option.Name);
  // .BR sets its arguments in bold and roman by turns, so the quoted comma stands as an argument
  // of its own: `-x` and `--example` give `\-x ", " \-\-example`.
  if (!option.Short.empty()) names = Roff(option.Short) + " \", \" " + names;
  switch (option.Value.Kind) {
    case ValueKind::Switch: return (option.Short.empty() ? ".B " : ".BR ") + names;
    case ValueKind::Choice: {
      // The quoted space takes the roman turn after the name, so the words fall on the bold turns
      // and the bars between them on the roman ones.
      std::string tag = ".BR " + names + " \" \"";
      const std::vector<std::string> words = option.Value.Words();
      for (size_t i = 0; i < words.size(); ++i) tag += (i ? " | " : " ") + Roff(words[i]);
      return tag;
    }
    // Text and File values share this form. The space sits inside the quotes because the macro
    // joins its arguments without one.
    default: return ".BI " + names + " \" " + Roff(option.Value.Shown) + "\"";
  }
}

// Walks the whole table once per group, so sections follow the order of this list and options keep
// the table's order within them. A new group must be added here to reach the manual.
std::string ManOptions() {
  std::string out;
  for (const OptionGroup group : {OptionGroup::Show, OptionGroup::Window, OptionGroup::Terminal,
                                  OptionGroup::Board, OptionGroup::Recordings,
                                  OptionGroup::Program}) {
    out += ".SS \"" + std::string(GroupTitle(group)) + "\"\n";
    for (const OptionInfo& option : OptionTable()) {
      if (option.Group != group) continue;
      // .TP takes the next line as the tag and what follows as the indented body, so the tag must
      // stay on one line.
      out += ".TP\n" + ManTag(option) + "\n" + Roff(Sentence(HelpLine(option))) + "\n";
      if (const std::string needs = NeedsText(option); !needs.empty()) {
        out += "It " + Roff(needs) + ".\n";
      }
      if (!option.Manual.empty()) out += Roff(ManualLine(option)) + "\n";
      // Only an option whose Help holds the {targets} slot goes on to the nested list of recording
      // formats, indented between .RS and .RE.
      if (option.Help.find("{targets}") == std::string_view::npos) continue;
      out += ".RS\n";
      for (const RecordingFormat& format : RecordingFormats()) {
        if (!format.Recording()) continue;
        // The speed clause is joined on before Sentence runs, so the period lands after it.
        const std::string speed =
            format.Line ? "; the line's speed is " + NameOf(Option::Baud) + "'s" : "";
        out += ".TP 11\n.I " + Roff(TargetName(format)) + "\n" +
               Roff(Sentence(std::string(format.About) + speed)) + "\n";
      }
      out += ".RE\n";
    }
  }
  return out;
}

// One form of the command for each frontend: its flag (optional where the frontend is chosen
// unasked) and the options that apply to it.
std::string ManSynopsis() {
  std::string out;
  for (const FrontendRow& row : FrontendTable()) {
    out += ".SY kepl\n";
    const std::string flagValue = ValueName(RowOf(row.Flag));
    // .OP prints its arguments in brackets as optional; .B prints the flag bare, as one that must
    // be given.
    out += (row.Automatic ? ".OP " : ".B ") + Roff(RowOf(row.Flag).Name) +
           (flagValue.empty() ? "" : " " + Roff(flagValue)) + "\n";
    for (const OptionInfo& option : OptionTable()) {
      // Program options and the flags of all frontends are left out, because each form already
      // opens with its own flag.
      const bool flag = option.Group == OptionGroup::Program ||
                        std::any_of(FrontendTable().begin(), FrontendTable().end(),
                                    [&](const FrontendRow& other) { return other.Flag == option.Id; });
      // AppliesTo is a set of bits, one test against this frontend's bit decides whether the
      // option belongs in its form.
      if (flag || (option.AppliesTo & Only(row.Kind)) == 0) continue;
      const std::string value = ValueName(option);
      out += ".OP " + Roff(option.Name) + (value.empty() ? "" : " " + Roff(value)) + "\n";
    }
    out += ".YS\n";
  }
  return out;
}

std::string ManExitStatus() {
  std::string out;
  for (const HelpRow& row : ExitStatusRows()) {
    const std::string text = row.More.empty() ? row.Right : row.Right + ": " + row.More;
    out += ".TP\n.B " + Roff(row.Left) + "\n" + Roff(Sentence(text)) + "\n";
  }
  return out;
}

// The keys by frontend, each key of a row in bold.
std::string ManKeys() {
  std::string out;
  for (const OptionGroup group : {OptionGroup::Window, OptionGroup::Terminal}) {
    out += ".SS \"" + std::string(GroupTitle(group)) + "\"\n";
    for (const KeyRow& key : KeyTable()) {
      if (key.Group != group) continue;
      const std::string keys = Roff(key.Keys);
      const bool several = keys.find(", ") != std::string::npos;
      // For several keys, `a, b` becomes `.BR "a" ", " "b"`: the keys take the bold turns and the
      // commas the roman ones.
      out += ".TP\n" + (several ? ".BR \"" + Replaced(keys, ", ", "\" \", \" \"") + "\""
                                 : ".B " + keys) +
             "\n" + Roff(Sentence(WithFacts(key.Does))) + "\n";
      if (!key.More.empty()) out += Roff(WithFacts(key.More)) + "\n";
    }
  }
  return out;
}

// Each example: what it does, then the command as it is typed.
std::string ManExamples() {
  std::string out;
  for (const HelpRow& example : ExampleRows(false)) {
    std::string does = Sentence(example.Right);
    // Sentence always leaves a final period, so there is a last character to turn into the colon
    // that leads to the command.
    does.back() = ':';
    // .PP goes between examples, not before the first. .EX and .EE keep the command's line from
    // being filled.
    out += (out.empty() ? "" : ".PP\n") + Roff(does) + "\n.PP\n.RS\n.EX\n" +
           Roff(example.Left) + "\n.EE\n.RE\n";
  }
  return out;
}

std::string Manual(const std::string& page, const std::string& version) {
  std::string out = Replaced(page, "@VERSION@", version);
  out = Replaced(out, "@FPS@", std::to_string(ShowFramesPerSecond));
  // The block slots include their newline because the generated text brings its own. Each slot
  // must stand alone on its line, since roff reads a request only at a line's start.
  out = Replaced(out, "@SYNOPSIS@\n", ManSynopsis());
  out = Replaced(out, "@OPTIONS@\n", ManOptions());
  out = Replaced(out, "@KEYS@\n", ManKeys());
  out = Replaced(out, "@EXIT_STATUS@\n", ManExitStatus());
  return Replaced(out, "@EXAMPLES@\n", ManExamples());
}

// Value.Words must be set; for File options, where it may not be, the callers test it first.
std::string Words(const OptionInfo& option) {
  std::string text;
  for (const std::string& word : option.Value.Words()) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Builds a case on the previous word, one arm per kind of value, and falls through to the option
// names when no arm matches.
std::string Bash() {
  std::string out =
      "# bash completion for kepl, made from its option table   -*- shell-script -*-\n\n"
      "_kepl() {\n"
      "  local cur prev words cword split\n"
      "  _init_completion -s -n : || return\n\n"
      "  case $prev in\n";
  // Text options share one arm that returns without suggestions. The table needs at least one, as
  // an arm with an empty pattern is not valid shell.
  std::string free;
  for (const OptionInfo& option : OptionTable()) {
    const std::string name(option.Name);
    switch (option.Value.Kind) {
      case ValueKind::Switch: break;
      case ValueKind::Text: free += (free.empty() ? "" : " | ") + name; break;
      case ValueKind::Choice:
        // Bash breaks words at colons, so the trim call drops the part of each match already typed
        // before a colon.
        out += "    " + name + ")\n      COMPREPLY=($(compgen -W '" + Words(option) +
               "' -- \"$cur\"))\n      __ltrim_colon_completions \"$cur\"\n      return\n      ;;\n";
        break;
      case ValueKind::File: {
        // Suffixes become an extended glob, so `aa bb` gives `@(aa|bb)`; without a word list any
        // file is offered.
        const std::string suffixes = option.Value.Words ? Replaced(Words(option), " ", "|") : "";
        out += "    " + name + ")\n      _filedir" +
               (suffixes.empty() ? "" : " '@(" + suffixes + ")'") + "\n      return\n      ;;\n";
        break;
      }
    }
  }
  // $split is true when the word was `--name=value`; returning then keeps option names from being
  // offered as the value.
  out += "    " + free + ")\n      return\n      ;;\n  esac\n  $split && return\n\n";
  std::string names;
  for (const OptionInfo& option : OptionTable()) names += (names.empty() ? "" : " ") + std::string(option.Name);
  out += "  COMPREPLY=($(compgen -W '" + names + "' -- \"$cur\"))\n} && complete -F _kepl kepl\n";
  return out;
}

// A single-quoted shell string cannot hold a quote, so each one closes the string, adds an escaped
// quote and reopens it: `it's` becomes `it'\''s`.
std::string ZshQuoted(const std::string& text) { return Replaced(text, "'", "'\\''"); }

// Whether `other` cannot go with `option`: one excludes the other, or they ask for two
// frontends, or `option` is a frontend's flag and `other` does not apply to that frontend.
bool ZshExcluded(const OptionInfo& option, const OptionInfo& other) {
  // Asked both ways, so a contradiction recorded on either option is enough.
  if (option.Contradicts(other.Id) || other.Contradicts(option.Id)) return true;
  const FrontendRow* asks = RowAskedBy(option.Id);
  const FrontendRow* otherAsks = RowAskedBy(other.Id);
  if (asks && otherAsks && asks != otherAsks) return true;
  // This last test runs only from the frontend flag's side, and an option with a Rule is exempt
  // from it.
  return asks && asks->Flag == option.Id && !other.Rule &&
         (other.AppliesTo & Only(asks->Kind)) == 0;
}

// What an option cannot go with, in the table's order.
std::string ZshExclusions(const OptionInfo& option) {
  // In _arguments this form rules out all other options and all operands.
  if (option.Ends) return "(- *)";
  std::string names;
  for (const OptionInfo& other : OptionTable()) {
    if (ZshExcluded(option, other)) names += (names.empty() ? "" : " ") + std::string(other.Name);
  }
  return names.empty() ? "" : "(" + names + ")";
}

std::string Zsh() {
  std::string out = "#compdef kepl\n# zsh completion for kepl, made from its option table\n\n_arguments -s -S \\\n";
  for (const OptionInfo& option : OptionTable()) {
    std::string names(option.Name);
    std::string exclusions = ZshExclusions(option);
    if (!option.Short.empty()) {
      // With nothing else to exclude, the two spellings exclude each other, so once one is typed
      // the other is no longer offered.
      if (exclusions.empty()) exclusions = "(" + std::string(option.Short) + " " + names + ")";
      names = "{" + std::string(option.Short) + "," + names + "}";
    }
    // Brackets delimit the description in a spec, so those inside the text are escaped.
    std::string after =
        "[" + Replaced(Replaced(std::string(option.Gist), "[", "\\["), "]", "\\]") + "]";
    switch (option.Value.Kind) {
      case ValueKind::Switch: break;
      case ValueKind::Text: after += ":" + ValueName(option) + ": "; break;
      // Colons separate the fields of a spec, so those within words are escaped; substr(2) drops
      // the leading dashes.
      case ValueKind::Choice: after += ":" + std::string(option.Name.substr(2)) + ":(" +
                                       Replaced(Words(option), ":", "\\:") + ")"; break;
      case ValueKind::File: {
        const std::string suffixes = option.Value.Words ? Replaced(Words(option), " ", "|") : "";
        // The glob matches suffixes in either case and, through (-.), only regular files or links
        // to them.
        after += ":" + ValueName(option) + ":_files" +
                 (suffixes.empty() ? "" : " -g \"*.(#i)(" + suffixes + ")(-.)\"");
        break;
      }
    }
    const std::string name = TakesValue(option) ? std::string(option.Name) + "=" : names;
    if (option.Short.empty() || TakesValue(option)) {
      out += "  '" + ZshQuoted(exclusions) + ZshQuoted(name) + ZshQuoted(after) + "' \\\n";
    } else {
      // The braces stay outside the quotes so that zsh expands them into two specs, one per
      // spelling: `'(-x --example)'{-x,--example}'[...]'`.
      out += "  '" + ZshQuoted(exclusions) + "'" + names + "'" + ZshQuoted(after) + "' \\\n";
    }
  }
  // Drops the last space, backslash and newline, as a trailing continuation would join the next
  // line to the command.
  out.erase(out.size() - 3);
  return out + "\n";
}

// Fish accepts a backslash before a quote inside single quotes, unlike zsh, hence the separate
// helper.
std::string FishQuoted(const std::string& text) { return "'" + Replaced(text, "'", "\\'") + "'"; }

std::string Fish() {
  std::string out = "# fish completion for kepl, made from its option table\n\ncomplete -c kepl -f\n";
  for (const OptionInfo& option : OptionTable()) {
    std::string line = "complete -c kepl";
    // Fish wants names without dashes, so one character is cut from the short name and two from
    // the long one.
    if (!option.Short.empty()) line += " -s " + std::string(option.Short.substr(1));
    line += " -l " + std::string(option.Name.substr(2));
    switch (option.Value.Kind) {
      case ValueKind::Switch: break;
      case ValueKind::Text: line += " -x"; break;
      case ValueKind::Choice: line += " -x -a " + FishQuoted(Words(option)); break;
      // The script's first command turns file names off for kepl; -F turns them back on for this
      // option alone.
      case ValueKind::File: line += " -r -F"; break;
    }
    out += line + " -d " + FishQuoted(std::string(option.Gist)) + "\n";
  }
  return out;
}

}  // namespace
}  // namespace kepl

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string text;
  if (args.size() == 4 && args[0] == "man") {
    std::ifstream in(args[1]);
    std::stringstream page;
    page << in.rdbuf();
    // A failed open shows in `in`, while the result of the copy is recorded on `page`, so an empty
    // template is not taken for an unreadable one.
    if (!in) {
      std::cerr << "kepl-docs: cannot read " << args[1] << "\n";
      return 1;
    }
    text = kepl::Manual(page.str(), args[2]);
  } else if (args.size() == 2 && args[0] == "bash") {
    text = kepl::Bash();
  } else if (args.size() == 2 && args[0] == "zsh") {
    text = kepl::Zsh();
  } else if (args.size() == 2 && args[0] == "fish") {
    text = kepl::Fish();
  } else {
    std::cerr << "usage: kepl-docs man TEMPLATE VERSION OUT | kepl-docs bash|zsh|fish OUT\n";
    return 64;
  }
  // OUT is the last argument in every form. It is opened only once the text is complete, so an
  // unreadable template leaves an existing file untouched.
  std::ofstream out(args.back(), std::ios::binary);
  out << text;
  // Closing flushes the buffer, so the test below also catches a write that fails only at the end.
  out.close();
  if (!out) {
    std::cerr << "kepl-docs: cannot write " << args.back() << "\n";
    return 1;
  }
  return 0;
}
