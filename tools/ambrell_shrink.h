#pragma once

#include <stop_token>
#include <string>
#include <vector>

// What AmbrellShrink returns when it was asked to stop before every picture was done.
inline constexpr int kStopped = -1;

// ambrell-shrink with the words of its command line, as UTF-8: the exit status. `stop`
// ends it after the pictures in hand, each written whole or not at all.
int AmbrellShrink(const std::vector<std::string>& words, std::stop_token stop);

// Where its texts go, UTF-8 both: standard output, written at once, and standard error.
void PrintOut(const std::string& text);
void PrintError(const std::string& text);
