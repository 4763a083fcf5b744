// Runs the window's tests on Qt's offscreen platform, in a home folder of their own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "application.h"
#include "test_pictures.h"
#include "texts.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const testing_support::TemporaryFolder home;
  setenv("HOME", home.path().c_str(), 1);
  platform::Application application(argc, argv);
  application.SetTitle(ambrell::texts::kApplicationTitle);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
