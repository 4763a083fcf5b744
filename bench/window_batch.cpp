// Times the window's batch command: the real TForm1 on Qt's offscreen platform, its desktop
// folder pointed at FOLDER, "开始批量缩小" clicked with the 50 % rule.
//
//   window-batch FOLDER   prints the seconds the click took
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "application.h"
#include "message_sink.h"
#include "texts.h"
#include "tform1.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-batch FOLDER\n");
    return 2;
  }
  // The desktop is where the tree starts: a home whose Desktop is the folder.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "window-batch-home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  std::filesystem::create_directory_symlink(std::filesystem::absolute(argv[1]), home / "Desktop");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);

  int qtArgc = 1;
  platform::Application application(qtArgc, argv);
  application.SetTitle(ambrell::texts::kApplicationTitle);
  ambrell::TForm1 form;
  form.editRate->setText("50");
  QElapsedTimer timer;
  timer.start();
  form.SpeedButton2->click();
  const double seconds = double(timer.nsecsElapsed()) / 1e9;
  std::filesystem::remove_all(home);
  if (form.Memo1->toPlainText().count('\n') + 1 != int(form.FileListBox1->ListedNames().size())) {
    std::fprintf(stderr, "window-batch: the batch did not finish every picture\n");
    return 1;
  }
  std::printf("%.4f\n", seconds);
  return 0;
}
