/*
 * Starts Xvfb with -displayfd 1, so the server writes its chosen display number to the output
 * file. The constructor waits up to 20 s for the first line and turns "3\n" into "DISPLAY=:3".
 */
#include "xvfb.h"

#include <stdexcept>

namespace testing_support {

Xvfb::Xvfb(const std::string& folder) {
  const std::string out = folder + "/xvfb.out", err = folder + "/xvfb.err";
  server_ = std::make_unique<ChildProcess>(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-noreset", "-nolisten",
                                                                    "tcp", "-screen", "0", "1280x1024x24"},
                                           std::vector<std::string>{}, out, err);
  if (!WaitForText(out, "\n", std::chrono::seconds(20)))
    throw std::runtime_error("Xvfb did not start: " + ReadText(err));
  const std::string number = ReadText(out);
  display_ = "DISPLAY=:" + number.substr(0, number.find('\n'));
}

}  // namespace testing_support
