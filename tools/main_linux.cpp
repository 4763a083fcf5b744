// ambrell-shrink's start on Linux: the words and the texts are UTF-8 already. SIGINT and
// SIGTERM stop it after the pictures in hand, with the shell's status for the signal.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "ambrell_shrink.h"

void PrintOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void PrintError(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

int main(int argc, char** argv) {
  // Blocked before any other thread starts, so that every thread has them blocked, the
  // signals wait for the one thread that takes them; a second one stays pending, unheard.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  std::stop_source stop;
  std::atomic<int> signalNumber = 0;
  std::thread([&] {
    int number = 0;
    if (sigwait(&stopping, &number) != 0) return;
    signalNumber = number;
    stop.request_stop();
  }).detach();
  const int status = AmbrellShrink({argv + 1, argv + argc}, stop.get_token());
  return status == kStopped ? 128 + signalNumber : status;
}
