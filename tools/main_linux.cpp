// ambrell-shrink's start on Linux: the words and the texts are UTF-8 already.
#include <cstdio>

#include "ambrell_shrink.h"

void PrintOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void PrintError(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

int main(int argc, char** argv) { return AmbrellShrink({argv + 1, argv + argc}); }
