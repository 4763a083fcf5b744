// The two shrink commands: the selected picture, or every picture listed.
#include "shrink_batch.h"
#include "shrink_picture.h"
#include "texts.h"
#include "tform1.h"

namespace ambrell {
namespace {

// The processing panel's log; each line shows at once, also while a batch still runs.
class MemoLog : public ProcessingLog {
 public:
  // The memo is held by reference, so the log must not outlive the widget it writes to.
  explicit MemoLog(QPlainTextEdit& memo) : memo_(memo) {}
  void Append(const std::string& line) override {
    memo_.appendPlainText(QString::fromStdString(line));
    // repaint paints the viewport at once instead of queueing an update, so each line appears even
    // while the caller keeps the event loop busy.
    memo_.viewport()->repaint();
  }

 private:
  QPlainTextEdit& memo_;
};

}  // namespace

void TForm1::SpeedButton1Click() {
  GroupBox4->setTitle(texts::kProcessing);
  Memo1->clear();
  const std::string selected = FileListBox1->SelectedFilePath();
  const PathPair paths = OutputPathSingle(selected, ReadNaming());
  // With no file selected, nothing is shrunk. The panel title and the cleared memo have already
  // changed by then.
  if (selected.empty()) return;
  const ShrinkSettings settings = ReadSettings();
  MemoLog log(*Memo1);
  ShrinkPicture(paths.source, paths.output, settings, log);
}

void TForm1::SpeedButton2Click() {
  GroupBox4->setTitle(texts::kProcessing);
  Memo1->clear();
  const ShrinkSettings settings = ReadSettings();
  const NamingMode naming = ReadNaming();
  const std::vector<std::string> names = FileListBox1->ListedNames();
  const std::string folder = ShellTreeView1->SelectedFolderPath();

  ProgressBar1->show();
  // The maximum counts listed names, not queued jobs. The callback below moves the bar on by one
  // each time ShrinkBatch calls it.
  ProgressBar1->SetMax(int(names.size()));
  ProgressBar1->SetMin(0);
  std::vector<PathPair> jobs;
  for (const std::string& name : names) {
    const PathPair paths = OutputPathBatch(folder, name, naming);
    // Nothing is queued when no size rule is chosen, and names whose source path comes back empty
    // are left out.
    if (settings.Mode != ShrinkMode::None && !paths.source.empty()) jobs.push_back(paths);
  }
  MemoLog log(*Memo1);
  MemoryBudget budget(DefaultMemoryBudget());
  ShrinkBatch(jobs, settings, log, BatchThreads(), budget, [this] {
    ProgressBar1->SetPosition(ProgressBar1->Position() + 1);
    ProgressBar1->repaint();
  });
  // The bar is hidden only after ShrinkBatch has returned.
  ProgressBar1->hide();
}

}  // namespace ambrell
