#pragma once

#include <string>
#include <vector>

// ambrell-shrink with the words of its command line, as UTF-8: the exit status.
int AmbrellShrink(const std::vector<std::string>& words);

// Where its texts go, UTF-8 both: standard output, written at once, and standard error.
void PrintOut(const std::string& text);
void PrintError(const std::string& text);
