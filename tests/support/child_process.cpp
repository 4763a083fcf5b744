/*
 * Starts test programs with posix_spawnp and watches them. Standard input comes from /dev/null,
 * output and errors go to truncated files, and the environment is this process's with edits
 * applied. WaitFor polls waitpid without blocking and caches the result in status_. Once a status
 * is cached, Signal does nothing, and the destructor neither kills nor waits. A child still
 * running when its object goes is killed and reaped. The free helpers read files and poll them for
 * text, which lets tests wait on a child's output.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

// Each change first removes every entry of its name, then adds itself if it holds '='. A bare
// "DISPLAY" therefore only unsets the variable. Changes apply in order, so for a repeated name the
// last one wins.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  for (char** variable = environ; *variable; ++variable) result.emplace_back(*variable);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    // Matching on name plus '=' keeps "DISPLAYX=..." when "DISPLAY" is changed.
    std::erase_if(result, [&](const std::string& v) { return v.starts_with(name + "="); });
    if (change.find('=') != std::string::npos) result.push_back(change);
  }
  return result;
}

// The pointers point into `strings`, which must live and stay unchanged while they are used. The
// final null ends the array as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment,
                           const std::string& standardOutput, const std::string& standardError,
                           const std::string& workingFolder) {
  std::vector<std::string> variables = ChangedEnvironment(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 0 to 2 are opened in the child before the program runs, so it never reads the
  // test's own input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The change of folder happens in the child only; an empty folder keeps the caller's.
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  const int error =
      posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(variables).data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number rather than setting errno, hence strerror(error).
  if (error != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
}

ChildProcess::~ChildProcess() {
  // Only a child not yet reaped is killed; the 5-second wait reaps it.
  if (!status_) {
    Kill();
    WaitFor(std::chrono::seconds(5));
  }
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!status_) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A killed child is reported as 128 plus its signal, so SIGKILL gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (std::chrono::steady_clock::now() >= deadline) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return status_;
}

void ChildProcess::Kill() { Signal(SIGKILL); }

void ChildProcess::Signal(int signal) {
  // After reaping, the pid may belong to another process, so no signal is sent.
  if (!status_) ::kill(pid_, signal);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Rereads the whole file every 10 ms and returns true at once if the text is already there.
bool WaitForText(const std::string& path, const std::string& wanted, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (ReadText(path).find(wanted) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace testing_support
