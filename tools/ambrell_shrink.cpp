// ambrell-shrink: the picture shrinker's core from a shell.
#include "ambrell_shrink.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "integer_text.h"
#include "output_naming.h"
#include "picture_folder.h"
#include "shrink_batch.h"
#include "shrink_picture.h"

namespace {

// Printed to standard error whenever parsing fails (status 2), and ahead of kHelp for a lone
// --help or -h.
constexpr char kUsage[] =
    "usage: ambrell-shrink (--percent N | --height N | --width N | --exact WxH | --bound WxH) [--overwrite] "
    "[--recursive] [--jobs N] [--memory MB] [--dry-run] FILE|FOLDER...";
constexpr char kHelp[] =
    "Writes a reduced copy of each JPEG picture by one size rule, beside it with \"_s\" before\n"
    "its \".jpg\" (or over it with --overwrite), and prints a line for each.\n"
    "\n"
    "  --percent N      both sides scaled by N per cent (1 to 100)\n"
    "  --height N       height N, width following (1 to 1000)\n"
    "  --width N        width N, height following (1 to 1000)\n"
    "  --exact WxH      exactly W by H (1 to 1000 each)\n"
    "  --bound WxH      the longer side brought to its bound, the other following (1 to 1000 each)\n"
    "  --overwrite      replace each picture with its copy\n"
    "  -r, --recursive  take the pictures of the folders' sub-folders too\n"
    "  --jobs N         shrink on at most N cores (default: all)\n"
    "  --memory MB      the memory the pictures may take beyond streaming\n"
    "  --dry-run        print what would be written, write nothing\n"
    "  --               the words after it are all files\n"
    "\n"
    "A folder stands for its pictures (*.jpg in any case, no hidden files, in natural order),\n"
    "leaving out those whose name already carries \"_s\" before \".jpg\", so that a folder\n"
    "shrunk twice does not shrink the copies of the first run. Ctrl+C stops after the\n"
    "pictures in hand, each written whole or not at all.\n";
// Upper bounds handed to ParseValue; every option's range starts at 1.
constexpr int32_t kPercentLimit = 100;
constexpr int32_t kSideLimit = 1000;
constexpr int32_t kMostJobs = 1024;
// Megabytes for --memory, turned into bytes by a shift of 20 into size_t, so INT32_MAX megabytes
// cannot overflow a 64-bit size_t.
constexpr int32_t kMostMegabytes = INT32_MAX;

// Parsed command line; ParseArguments only returns one whose settings.Mode has left None and whose
// files list is not empty.
struct Arguments {
  ambrell::ShrinkSettings settings;
  ambrell::NamingMode naming = ambrell::NamingMode::Suffix;
  bool recursive = false;
  bool dryRun = false;
  unsigned jobs = ambrell::BatchThreads();
  size_t memory = ambrell::DefaultMemoryBudget();
  std::vector<std::string> files;
};

// Thrown for any malformed command line; AmbrellShrink answers it with the usage text and status
// 2, before any file is touched.
class BadArguments : public std::exception {};

// Rejects text ParseInt32 cannot read and anything outside 1 to limit: with kPercentLimit, "0" and
// "150" both throw.
int32_t ParseValue(std::string_view text, int32_t limit) {
  const std::optional<int32_t> value = ambrell::ParseInt32(text);
  if (!value || *value < 1 || *value > limit) throw BadArguments();
  return *value;
}

// "WxH": width, then height.
void ParseSides(std::string_view text, ambrell::ShrinkSettings& settings) {
  // Splits at the first 'x': "640x480" gives width 640 and height 480, while "640" with no 'x'
  // throws.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) throw BadArguments();
  settings.Width = ParseValue(text.substr(0, x), kSideLimit);
  settings.Height = ParseValue(text.substr(x + 1), kSideLimit);
}

void SetRule(Arguments& arguments, std::string_view option, std::string_view value) {
  using ambrell::ShrinkMode;
  ambrell::ShrinkSettings& s = arguments.settings;
  // Only one size rule per command line: a second rule option throws, even when it repeats the
  // first.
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
  // Moves i onto the option's value so the loop does not take it as a file; an option given as the
  // last word throws.
  const auto value = [&](size_t& i) {
    if (++i == words.size()) throw BadArguments();
    return words[i];
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // A word is a file if it comes after "--", or if it neither starts with "--" nor is "-r"; so
    // "-x" is a file name, and so is "--overwrite" after "--".
    if (optionsEnded || (!word.starts_with("--") && word != "-r")) {
      arguments.files.emplace_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--overwrite") {
      arguments.naming = ambrell::NamingMode::Overwrite;
    } else if (word == "-r" || word == "--recursive") {
      arguments.recursive = true;
    } else if (word == "--dry-run") {
      arguments.dryRun = true;
    } else if (word == "--jobs") {
      arguments.jobs = unsigned(ParseValue(value(i), kMostJobs));
    } else if (word == "--memory") {
      // "--memory 256" gives 256 << 20 = 268435456 bytes.
      arguments.memory = size_t(ParseValue(value(i), kMostMegabytes)) << 20;
    } else if (word == "--percent" || word == "--height" || word == "--width" || word == "--exact" ||
               word == "--bound") {
      SetRule(arguments, word, value(i));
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
  // With --overwrite, source and output are the same path.
  if (naming == ambrell::NamingMode::Overwrite) return ambrell::PathPair{file, file};
  std::string output = ambrell::SuffixedPath(file);
  // SuffixedPath giving back its input unchanged means there was no ".jpg" to put "_s" before.
  if (output == file) return std::nullopt;
  return ambrell::PathPair{file, std::move(output)};
}

// The files given, each folder standing for its pictures.
std::vector<std::string> Pictures(const Arguments& arguments) {
  std::vector<std::string> pictures;
  for (const std::string& file : arguments.files) {
    // Anything that is not a folder passes through as given; each folder's pictures are added in
    // the order PicturesInFolder returns them.
    if (!ambrell::IsFolder(file)) {
      pictures.push_back(file);
      continue;
    }
    const std::vector<std::string> inside = ambrell::PicturesInFolder(file, arguments.recursive);
    pictures.insert(pictures.end(), inside.begin(), inside.end());
  }
  return pictures;
}

class StandardOutputLog : public ambrell::ProcessingLog {
 public:
  // Each line gets its newline here and goes out at once through PrintOut.
  void Append(const std::string& line) override { PrintOut(line + '\n'); }
};

// Ensures a single trailing full stop: "disk full" becomes "disk full." and "done." is left as is.
std::string WithFullStop(std::string text) {
  if (!text.ends_with('.')) text += '.';
  return text;
}

// Runs the batch, or with --dry-run only says what it would write; kStopped when stopped.
int Shrink(const Arguments& arguments, const std::vector<ambrell::PathPair>& jobs, std::stop_token stop) {
  StandardOutputLog log;
  if (arguments.dryRun) {
    for (const ambrell::PathPair& paths : jobs) {
      // Checked before each picture, so a stop leaves the remaining pictures unreported; a dry run
      // never writes.
      if (stop.stop_requested()) return kStopped;
      log.Append(ambrell::WouldShrink(paths.source, arguments.settings) ? ambrell::WrittenLine(paths.output)
                                                                        : ambrell::RefusedLine(paths.source));
    }
    return 0;
  }
  ambrell::MemoryBudget budget(arguments.memory);
  // ShrinkBatch returns how many pictures it finished; any count short of jobs.size() is reported
  // as kStopped.
  const size_t done = ambrell::ShrinkBatch(jobs, arguments.settings, log, arguments.jobs, budget, {.stop = stop});
  return done < jobs.size() ? kStopped : 0;
}

}  // namespace

int AmbrellShrink(const std::vector<std::string>& argumentWords, std::stop_token stop) {
  // Views into argumentWords, which outlives them for the whole call.
  const std::vector<std::string_view> words(argumentWords.begin(), argumentWords.end());
  // Help only when it is the sole word; "--help" alongside other words reaches the parser as an
  // unknown option and gives status 2.
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
    PrintOut(std::string(kUsage) + "\n\n" + kHelp);
    return 0;
  }
  Arguments arguments;
  try {
    arguments = ParseArguments(words);
  } catch (const BadArguments&) {
    PrintError(std::string(kUsage) + '\n');
    return 2;
  }
  try {
    std::vector<ambrell::PathPair> jobs;
    // Every output path is worked out before any shrinking, so one name without ".jpg" ends the
    // run with status 2 before a single picture is written.
    for (const std::string& file : Pictures(arguments)) {
      std::optional<ambrell::PathPair> paths = OutputPaths(file, arguments.naming);
      if (!paths) {
        PrintError("ambrell-shrink: " + file +
                   ": the name holds no \".jpg\" to put the suffix before; use --overwrite\n");
        return 2;
      }
      jobs.push_back(std::move(*paths));
    }
    return Shrink(arguments, jobs, stop);
  } catch (const std::exception& error) {
    PrintError(WithFullStop(error.what()) + '\n');
    return 1;
  }
}
