#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_pictures.h"
#include "wine.h"

namespace testing_support {

// A suite of tests that share one Wine prefix, made ready once for the suite.
class WineSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    wine_ = new Wine(folder_->path());
  }
  static void TearDownTestSuite() {
    delete wine_;
    delete folder_;
  }
  // A file of the suite's own folder.
  static std::string Path(const std::string& name) { return (folder_->path() / name).string(); }

  static inline TemporaryFolder* folder_ = nullptr;
  static inline Wine* wine_ = nullptr;
};

}  // namespace testing_support
