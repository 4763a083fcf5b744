/*
 * Runs Windows programs in a Wine prefix inside a given folder, with a private Xvfb display. The
 * constructor builds the environment edits and blocks until wineboot initialises the prefix.
 * Restart stops the wineserver and waits for it. The destructor does the same, then removes the
 * server folder that Wine leaves under /tmp.
 */
#include "wine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "child_process.h"

namespace testing_support {
namespace {

constexpr char kWine[] = "/usr/lib/wine/wine64";
constexpr char kWineServer[] = "/usr/lib/wine/wineserver64";

}  // namespace

Wine::Wine(const std::filesystem::path& folder)
    : prefix_(folder / "prefix"), xvfb_(std::make_unique<Xvfb>(folder.string())) {
  // Without Wine's own prompts for installing Mono and Gecko, and without its chatter.
  environment_ = {xvfb_->DisplayVariable(), "WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all",
                  "WINEDLLOVERRIDES=mscoree,mshtml="};
  const std::string out = (folder / "wineboot.out").string(), err = (folder / "wineboot.err").string();
  ChildProcess boot(Command("wineboot", {"--init"}), environment_, out, err);
  // A timeout yields nullopt, which also differs from 0 and so throws too.
  if (boot.WaitFor(std::chrono::minutes(3)) != 0) throw std::runtime_error("wineboot failed: " + ReadText(err));
}

Wine::~Wine() {
  Restart();
  // The server's folder, which Wine makes under /tmp and names in the prefix, outlives it.
  const std::string server = ReadText(prefix_ / "wineserver");
  // Only a plain name starting "wine-" with no '/' is removed, which keeps remove_all inside /tmp.
  if (server.starts_with("wine-") && server.find('/') == std::string::npos) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path("/tmp") / server, ignored);
  }
}

void Wine::Restart() {
  // -k kills the prefix's server and -w waits until it has gone, so the next program starts a
  // fresh one.
  ChildProcess({kWineServer, "-k"}, environment_, "/dev/null", "/dev/null").WaitFor(std::chrono::seconds(20));
  ChildProcess({kWineServer, "-w"}, environment_, "/dev/null", "/dev/null").WaitFor(std::chrono::seconds(20));
}

std::vector<std::string> Wine::Command(const std::string& program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {kWine, program});
  return arguments;
}

std::string Wine::WindowsPath(const std::filesystem::path& path) {
  // "/tmp/a" becomes "Z:\tmp\a".
  std::string windows = "Z:" + path.string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

}  // namespace testing_support
