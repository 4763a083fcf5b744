// ambrell-shrink: the picture shrinker's core from a shell.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ambrell_shrink.h"
#include "integer_text.h"
#include "output_naming.h"
#include "shrink_batch.h"

namespace {

constexpr char kUsage[] =
    "usage: ambrell-shrink (--percent N | --height N | --width N | --exact WxH | --bound WxH) [--overwrite] "
    "[--memory MB] FILE...";
constexpr int32_t kPercentLimit = 100;
constexpr int32_t kSideLimit = 1000;
constexpr int32_t kMostMegabytes = INT32_MAX;

struct Arguments {
  ambrell::ShrinkSettings settings;
  ambrell::NamingMode naming = ambrell::NamingMode::Suffix;
  size_t memory = ambrell::DefaultMemoryBudget();
  std::vector<std::string> files;
};

class BadArguments : public std::exception {};

int32_t ParseValue(std::string_view text, int32_t limit) {
  const std::optional<int32_t> value = ambrell::ParseInt32(text);
  if (!value || *value < 1 || *value > limit) throw BadArguments();
  return *value;
}

// "WxH": width, then height.
void ParseSides(std::string_view text, ambrell::ShrinkSettings& settings) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) throw BadArguments();
  settings.Width = ParseValue(text.substr(0, x), kSideLimit);
  settings.Height = ParseValue(text.substr(x + 1), kSideLimit);
}

void SetRule(Arguments& arguments, std::string_view option, std::string_view value) {
  using ambrell::ShrinkMode;
  ambrell::ShrinkSettings& s = arguments.settings;
  if (s.Mode != ShrinkMode::None) throw BadArguments();
  if (option == "--percent") {
    s.Mode = ShrinkMode::Percent;
    s.Percent = ParseValue(value, kPercentLimit);
  } else if (option == "--height") {
    s.Mode = ShrinkMode::ByHeight;
    s.Height = ParseValue(value, kSideLimit);
  } else if (option == "--width") {
    s.Mode = ShrinkMode::ByWidth;
    s.Width = ParseValue(value, kSideLimit);
  } else {
    s.Mode = option == "--exact" ? ShrinkMode::Exact : ShrinkMode::BoundByRatio;
    ParseSides(value, s);
  }
}

Arguments ParseArguments(const std::vector<std::string_view>& words) {
  Arguments arguments;
  bool optionsEnded = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (optionsEnded || !word.starts_with("--")) {
      arguments.files.emplace_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--overwrite") {
      arguments.naming = ambrell::NamingMode::Overwrite;
    } else if (word == "--memory") {
      if (++i == words.size()) throw BadArguments();
      arguments.memory = size_t(ParseValue(words[i], kMostMegabytes)) << 20;
    } else if (word == "--percent" || word == "--height" || word == "--width" || word == "--exact" ||
               word == "--bound") {
      if (++i == words.size()) throw BadArguments();
      SetRule(arguments, word, words[i]);
    } else {
      throw BadArguments();
    }
  }
  if (arguments.settings.Mode == ambrell::ShrinkMode::None || arguments.files.empty()) throw BadArguments();
  return arguments;
}

// A picture's output path by the batch naming. A name without ".jpg" would be overwritten
// under the suffix choice, so it is only accepted with --overwrite.
std::optional<ambrell::PathPair> OutputPaths(const std::string& file, ambrell::NamingMode naming) {
  if (naming == ambrell::NamingMode::Overwrite) return ambrell::PathPair{file, file};
  std::string output = ambrell::SuffixedPath(file);
  if (output == file) return std::nullopt;
  return ambrell::PathPair{file, std::move(output)};
}

class StandardOutputLog : public ambrell::ProcessingLog {
 public:
  void Append(const std::string& line) override { PrintOut(line + '\n'); }
};

std::string WithFullStop(std::string text) {
  if (!text.ends_with('.')) text += '.';
  return text;
}

}  // namespace

int AmbrellShrink(const std::vector<std::string>& argumentWords) {
  const std::vector<std::string_view> words(argumentWords.begin(), argumentWords.end());
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
    PrintOut(std::string(kUsage) + '\n');
    return 0;
  }
  Arguments arguments;
  try {
    arguments = ParseArguments(words);
  } catch (const BadArguments&) {
    PrintError(std::string(kUsage) + '\n');
    return 2;
  }
  std::vector<ambrell::PathPair> jobs;
  for (const std::string& file : arguments.files) {
    std::optional<ambrell::PathPair> paths = OutputPaths(file, arguments.naming);
    if (!paths) {
      PrintError("ambrell-shrink: " + file +
                 ": the name holds no \".jpg\" to put the suffix before; use --overwrite\n");
      return 2;
    }
    jobs.push_back(std::move(*paths));
  }
  StandardOutputLog log;
  try {
    ambrell::MemoryBudget budget(arguments.memory);
    ambrell::ShrinkBatch(jobs, arguments.settings, log, ambrell::BatchThreads(), budget);
  } catch (const std::exception& error) {
    PrintError(WithFullStop(error.what()) + '\n');
    return 1;
  }
  return 0;
}
