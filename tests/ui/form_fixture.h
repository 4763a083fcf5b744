#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "message_sink.h"
#include "test_pictures.h"
#include "tform1.h"

namespace ambrell {

// Records every message box instead of showing it; `onShow` sees the state at that moment.
class RecordingSink : public platform::MessageSink {
 public:
  void Show(const platform::Message& message) override {
    shown.push_back(message);
    if (onShow) onShow();
  }
  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const auto& message : shown) texts.push_back(message.text);
    return texts;
  }
  std::vector<platform::Message> shown;
  std::function<void()> onShow;
};

// The real window, over a desktop folder of the test's own, with message boxes recorded.
class FormTest : public ::testing::Test {
 protected:
  FormTest() {
    std::filesystem::create_directories(desktop());
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
    platform::SetMessageSink(&sink);
  }
  ~FormTest() override { platform::SetMessageSink(nullptr); }

  std::filesystem::path desktop() const { return home.path() / "Desktop"; }

  // Creates the window, shown so that its layout has sizes; opened at `path` if given.
  TForm1& Form(const QString& path = {}) {
    if (!form) {
      form = std::make_unique<TForm1>(path);
      form->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    return *form;
  }

  void Place(const std::filesystem::path& path, const testing_support::PictureRecipe& wanted) {
    testing_support::WriteBytes(path, testing_support::MakeJpeg(wanted));
  }

  // Lists `folder` and clicks the file called `name`.
  void Select(const std::filesystem::path& folder, const QString& name) {
    platform::FileListBox* list = Form().FileListBox1;
    list->SetFolder(folder.string());
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    ASSERT_EQ(list->selectedItems(), found);
  }

  testing_support::TemporaryFolder home;
  RecordingSink sink;
  std::unique_ptr<TForm1> form;
};

}  // namespace ambrell
