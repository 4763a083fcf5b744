/*
 * Handles the main window's events over the controls held in c_. The tree's folder feeds the file
 * list, and the file list's selection is decoded straight to preview size. The radio buttons
 * enable the fields of one size rule, and each field is checked on every change. The two shrink
 * commands read the settings and naming choice, then either shrink one picture or hand every
 * listed picture to ShrinkBatch while progress and Esc are handled on this thread.
 */
#include "form1.h"

#include <stdexcept>

#include "file_io.h"
#include "integer_text.h"
#include "picture_folder.h"
#include "preview_size.h"
#include "shrink_batch.h"
#include "shrink_picture.h"
#include "texts.h"

namespace ambrell::form {
namespace {

// These are the highest values CheckField accepts for the percent field and for the side fields.
constexpr int32_t kPercentLimit = 100;
constexpr int32_t kSideLimit = 1000;
constexpr char kResetText[] = "100";
// Where the maker's name starts, from the preview's bottom-right corner.
constexpr int32_t kMarkFromRight = 68;
constexpr int32_t kMarkFromBottom = 13;

// ReadSettings calls this, so a field that cannot be parsed aborts the command before any picture
// is touched.
int32_t FieldValue(const TEdit& field) {
  const std::optional<int32_t> value = ParseInt32(field.Text());
  if (!value) throw std::runtime_error("'" + field.Text() + "' is not a valid integer value");
  return *value;
}

// Setting a text equal to the present one changes nothing and runs no check.
void PutBack(TEdit& field) {
  if (field.Text() != kResetText) field.SetText(kResetText);
}

// Sends each log line to the log panel, which shows it at once, even in the middle of a batch.
class MemoLog : public ProcessingLog {
 public:
  explicit MemoLog(TMemo& memo) : memo_(memo) {}
  void Append(const std::string& line) override { memo_.Append(line); }

 private:
  TMemo& memo_;
};

}  // namespace

// Lists the folder the tree starts on, and enables only the percent field, just as rbClick(1)
// would.
void Form1::FormCreate() {
  c_.FileListBox1.SetFolder(c_.ShellTreeView1.SelectedFolderPath());
  c_.editRate.SetEnabled(true);
  for (TEdit* field : {&c_.editH, &c_.editW, &c_.editHH, &c_.editWW, &c_.editQH, &c_.editQW}) field->SetEnabled(false);
  c_.ProgressBar1.Hide();
}

void Form1::Open(const std::string& path) {
  if (IsFolder(path)) return c_.ShellTreeView1.SelectFolder(path);
  const SourceFile picture(path);  // throws the system's text for a missing file
  // Walks back to the last separator. For "C:\pics\a.jpg" the name starts at index 8, which gives
  // "a.jpg" and the folder "C:\pics".
  size_t nameStart = path.size();
  while (nameStart > 0 && !IsFolderSeparator(path[nameStart - 1])) --nameStart;
  const std::string name = path.substr(nameStart);
  if (!LowerAscii(name).ends_with(".jpg")) ThrowCannotOpen(path, "Not a folder or a JPEG picture");
  // The folder without the separator before the name, but a root ("/", "C:\") with it.
  std::string folder = path.substr(0, nameStart > 0 ? nameStart - 1 : 0);
  // For "C:\a.jpg" the cut gives "C:", which is widened to "C:\". For "/a.jpg" it gives an empty
  // folder, which becomes "/".
  if (folder.empty() || folder.back() == ':') folder = path.substr(0, nameStart);
  c_.ShellTreeView1.SelectFolder(folder);
  c_.FileListBox1.SelectFile(name);
}

// The settings panel.

void Form1::rbClick(int rule) {
  // Rule i+1 owns group i: 1 the percent field, 2 and 3 the single sides, 4 the exact pair and 5
  // the bounding pair. Every other field is disabled, and a rule outside 1 to 5 disables them all.
  const std::vector<std::vector<TEdit*>> fieldsOfRule = {
      {&c_.editRate}, {&c_.editHH}, {&c_.editWW}, {&c_.editH, &c_.editW}, {&c_.editQH, &c_.editQW}};
  for (size_t i = 0; i < fieldsOfRule.size(); ++i)
    for (TEdit* field : fieldsOfRule[i]) field->SetEnabled(int(i) + 1 == rule);
}

// Runs on every change of a field's text. Putting back "100" changes the text again, which
// runs this check once more, nested, before SetText returns.
void Form1::CheckField(TEdit& field, int32_t limit, const char* tooLarge) {
  const std::optional<int32_t> value = ParseInt32(field.Text());
  if (!value) {
    PutBack(field);
    c_.messages.ShowMessage(texts::kEnterNumber);
    return;
  }
  // The outer call goes on with the old value after the nested check of "100". A value above the
  // limit is positive, so the test below cannot fire as well.
  if (*value > limit) {
    c_.messages.ShowMessage(tooLarge);
    PutBack(field);
  }
  if (*value <= 0) {
    c_.messages.ShowMessage(texts::kSmallestSide);
    PutBack(field);
  }
}

void Form1::editRateChange() { CheckField(c_.editRate, kPercentLimit, texts::kOnlyShrinks); }
void Form1::editHHChange() { CheckField(c_.editHH, kSideLimit, texts::kLargestSide); }
void Form1::editWWChange() { CheckField(c_.editWW, kSideLimit, texts::kLargestSide); }
void Form1::editHChange() { CheckField(c_.editH, kSideLimit, texts::kLargestSide); }
void Form1::editWChange() { CheckField(c_.editW, kSideLimit, texts::kLargestSide); }
void Form1::editQHChange() { CheckField(c_.editQH, kSideLimit, texts::kLargestSide); }
void Form1::editQWChange() { CheckField(c_.editQW, kSideLimit, texts::kLargestSide); }

// The first checked button decides the rule. With none checked the mode stays None, which
// PlanShrink refuses and the batch command skips entirely.
ShrinkSettings Form1::ReadSettings() const {
  ShrinkSettings settings;
  if (c_.rb1.Checked()) {
    settings.Mode = ShrinkMode::Percent;
    settings.Percent = FieldValue(c_.editRate);
  } else if (c_.rb2.Checked()) {
    settings.Mode = ShrinkMode::ByHeight;
    settings.Height = FieldValue(c_.editHH);
  } else if (c_.rb3.Checked()) {
    settings.Mode = ShrinkMode::ByWidth;
    settings.Width = FieldValue(c_.editWW);
  } else if (c_.rb4.Checked()) {
    settings.Mode = ShrinkMode::Exact;
    settings.Height = FieldValue(c_.editH);
    settings.Width = FieldValue(c_.editW);
  } else if (c_.rb5.Checked()) {
    settings.Mode = ShrinkMode::BoundByRatio;
    settings.Height = FieldValue(c_.editQH);
    settings.Width = FieldValue(c_.editQW);
  }
  return settings;
}

NamingMode Form1::ReadNaming() const { return c_.rbname1.Checked() ? NamingMode::Overwrite : NamingMode::Suffix; }

// The two shrink commands: the selected picture, or every picture listed.

void Form1::SpeedButton1Click() {
  c_.GroupBox4.SetCaption(texts::kProcessing);
  // The caption and the log are reset before the selection is checked, so with nothing selected
  // the panel is left empty.
  c_.Memo1.Clear();
  const std::string selected = c_.FileListBox1.SelectedFilePath();
  const PathPair paths = OutputPathSingle(selected, ReadNaming());
  if (selected.empty()) return;
  const ShrinkSettings settings = ReadSettings();
  MemoLog log(c_.Memo1);
  ShrinkPicture(paths.source, paths.output, settings, log);
}

void Form1::SpeedButton2Click() {
  c_.GroupBox4.SetCaption(texts::kProcessing);
  c_.Memo1.Clear();
  const ShrinkSettings settings = ReadSettings();
  const NamingMode naming = ReadNaming();
  const std::vector<std::string> names = c_.FileListBox1.ListedNames();
  const std::string folder = c_.ShellTreeView1.SelectedFolderPath();

  // The bar runs from 0 to the number of listed names. Every listed name counts, even those left
  // out of the jobs below.
  c_.ProgressBar1.Show();
  c_.ProgressBar1.SetMax(int(names.size()));
  c_.ProgressBar1.SetMin(0);
  std::vector<PathPair> jobs;
  for (const std::string& name : names) {
    const PathPair paths = OutputPathBatch(folder, name, naming);
    // Names whose source path is empty, and every name in mode None, never become jobs.
    if (settings.Mode != ShrinkMode::None && !paths.source.empty()) jobs.push_back(paths);
  }
  MemoLog log(c_.Memo1);
  MemoryBudget budget(DefaultMemoryBudget());
  std::stop_source stop;
  size_t done = 0;
  {
    // Esc stops the batch after the pictures in hand; nothing else reaches the window.
    c_.batchWatch.Begin();
    // The destructor calls End even when ShrinkBatch throws, so the window always takes input
    // again.
    struct Ended {
      BatchWatch& watch;
      ~Ended() { watch.End(); }
    } ended{c_.batchWatch};
    // Both callbacks run on this thread. Each picture written or refused moves the bar on by one,
    // and every callback polls for Esc.
    done = ShrinkBatch(jobs, settings, log, BatchThreads(), budget,
                       {.stop = stop.get_token(),
                        .afterEach =
                            [&] {
                              c_.ProgressBar1.SetPosition(c_.ProgressBar1.Position() + 1);
                              c_.batchWatch.Check(stop);
                            },
                        .whileWaiting = [&] { c_.batchWatch.Check(stop); }});
  }
  // Example: a stop after 3 pictures out of 10 listed names logs the stopped text followed by
  // "3/10".
  if (done < jobs.size()) log.Append(texts::kStopped + std::to_string(done) + "/" + std::to_string(names.size()));
  c_.ProgressBar1.Hide();
}

// Browsing: the folder tree hands its folder to the file list, whose selection is previewed.

void Form1::ShellTreeView1Change() { c_.FileListBox1.SetFolder(c_.ShellTreeView1.SelectedFolderPath()); }

void Form1::FileListBox1Change() {
  // The size of the preview box is read before decoding, and the callback below plans the preview
  // from it and the upright size, so the picture is decoded straight to the preview size.
  const PictureSize box = c_.Image1.Size();
  const std::string path = c_.FileListBox1.SelectedFilePath();
  if (path.empty()) return;
  PreviewSize preview;
  const Bitmap24 picture = DecodeFileUpright(path, [&](PictureSize upright) {
    preview = PlanPreview(upright, box);
    return preview.size;
  });
  std::optional<Point> markAt;
  // The mark is drawn only on a reduced preview; on a 200 by 150 preview it starts at (132, 137).
  if (preview.reduced) markAt = Point{picture.width - kMarkFromRight, picture.height - kMarkFromBottom};
  c_.Image1.Show(picture, markAt);
}

}  // namespace ambrell::form
