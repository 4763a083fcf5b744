// ambrell.exe's window under Wine, driven from outside by form_driver.exe as a user would:
// the field checks, the rules, browsing the shell's folders, the folder tree's menu, renaming
// and collapsing, the preview, both commands with both namings (the written pictures byte
// for byte the core's), errors, the exit.
#include <gtest/gtest.h>

#include <strings.h>

#include <filesystem>
#include <sstream>

#include "child_process.h"
#include "shrink_picture.h"
#include "test_pictures.h"
#include "wine_suite.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::Lines;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TemporaryFolder;
using testing_support::Wine;
using testing_support::WriteBytes;

constexpr char kAmbrellExe[] = AMBRELL_WIN32_DIR "/ambrell.exe";
constexpr char kDriverExe[] = AMBRELL_WIN32_DIR "/form_driver.exe";
// These are percent-mode settings at 50 and 100. The window's written pictures must equal
// ShrinkJpeg's output for them byte for byte.
const ShrinkSettings kHalf{ShrinkMode::Percent, 50, 0, 0};
const ShrinkSettings kWhole{ShrinkMode::Percent, 100, 0, 0};

// Each test starts the window with Start and drives it from outside with Drive. Both processes run
// in the suite's Wine environment.
class AmbrellOnWine : public testing_support::WineSuite {
 protected:
  // The pictures folder exists before any test writes into it.
  AmbrellOnWine() { fs::create_directories(pictures); }
  ~AmbrellOnWine() override {
    // Kills a window still running, for instance when a test failed before its "exit" command
    // closed it.
    if (window_) window_->Kill();
  }

  void Start(std::vector<std::string> arguments = {}) {
    window_ = std::make_unique<ChildProcess>(Wine::Command(kAmbrellExe, std::move(arguments)), wine_->environment(),
                                             Path("ambrell.out"), Path("ambrell.err"));
  }
  // Runs the driver's commands against the window; the lines it printed.
  std::vector<std::string> Drive(std::vector<std::string> commands) {
    ChildProcess driver(Wine::Command(kDriverExe, std::move(commands)), wine_->environment(), Path("driver.out"),
                        Path("driver.err"));
    // The driver must exit with 0. On failure, both of its streams are shown.
    EXPECT_EQ(driver.WaitFor(5min), 0) << ReadText(Path("driver.out")) << ReadText(Path("driver.err"));
    return Lines(ReadText(Path("driver.out")));
  }
  // The steps through the tree to a folder on drive Z:, for "browse" and its kin.
  static std::vector<std::string> StepsTo(const std::string& command, const fs::path& folder) {
    // The driver matches "(Z:)" as part of the first item's text, then each part of the path below
    // the root. For /tmp/x/Pics, the steps are: browse, (Z:), tmp, x, Pics, ";".
    std::vector<std::string> steps = {command, "(Z:)"};
    for (const auto& part : folder.relative_path()) steps.push_back(part.string());
    steps.push_back(";");
    return steps;
  }
  // The commands that browse the tree to the test's folder of pictures.
  std::vector<std::string> BrowseToPictures() const { return StepsTo("browse", pictures); }
  std::string WindowsPath(const std::string& name) const { return Wine::WindowsPath(pictures / name); }
  // The one file of the pictures' folder that Windows knows by `name`, whatever its case.
  fs::path WindowsFile(const std::string& name) const {
    // Windows ignores case in names, so b_s.jpg and B_s.JPG are one file; strcasecmp finds
    // whichever spelling is on disk. Anything other than exactly one match fails the test, and the
    // name as given is returned.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(pictures))
      if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) found.push_back(entry.path());
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? pictures / name : found.front();
  }

  // own is declared before pictures, so it is built first, and pictures can be derived from it.
  TemporaryFolder own;
  fs::path pictures = own / "Pics";
  std::unique_ptr<ChildProcess> window_;
};

// Joins the command lists in order into one argument list for the driver.
std::vector<std::string> Concatenated(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(AmbrellOnWine, FieldsCheckThemselvesAndRulesEnableTheirFields) {
  Start();
  // 101 percent is refused with a box and the text returns to 100; 0 in editHH gets a box and
  // becomes 100 as well. Clicking rb4 disables editRate and enables editH and editW.
  EXPECT_EQ(Drive({"set",     "editRate", "101",     "text",  "editRate", "set",     "editHH",
                   "0",       "text",     "editHH",  "click", "rb4",      "enabled", "editRate",
                   "enabled", "editH",    "enabled", "editW", "checked",  "rb4",     "exit"}),
            (std::vector<std::string>{"box Morvane<Pellmoor>|本程序只提供缩小图片功能！", "text editRate 100",
                                      "box Morvane<Pellmoor>|最小尺寸为1！", "text editHH 100", "enabled editRate 0",
                                      "enabled editH 1", "enabled editW 1", "checked rb4 1"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
}

TEST_F(AmbrellOnWine, ScalesItsStoredLayoutWithTheScreensDotsPerInch) {
  Start();
  EXPECT_EQ(Drive({"size", "editRate", "size", "rb5", "exit"}),
            (std::vector<std::string>{"size editRate 41 19", "size rb5 185 17"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);

  // At 144 dots per inch, half as large again.
  const auto setDpi = [&](const char* dpi) {
    ChildProcess(Wine::Command("reg", {"add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                                       "/d", dpi, "/f"}),
                 wine_->environment(), "/dev/null", "/dev/null")
        .WaitFor(1min);
    wine_->Restart();
  };
  setDpi("144");
  Start();
  const std::vector<std::string> scaled = Drive({"size", "editRate", "size", "rb5", "exit"});
  EXPECT_EQ(window_->WaitFor(1min), 0);
  // The default is restored before comparing, so the later tests run at 96 dots per inch even when
  // this check fails.
  setDpi("96");
  // Each size is 1.5 times the stored one, rounded half up: 41x19 becomes 61.5x28.5, shown as
  // 62x29, and 185x17 becomes 277.5x25.5, shown as 278x26.
  EXPECT_EQ(scaled, (std::vector<std::string>{"size editRate 62 29", "size rb5 278 26"}));
}

TEST_F(AmbrellOnWine, BrowsesToAFolderListsItsPicturesAndPreviewsThem) {
  WriteBytes(pictures / "wide.jpg", MakeJpeg({.width = 3000, .height = 2000}));
  WriteBytes(pictures / "Small.JPG", MakeJpeg({.width = 200, .height = 150}));
  WriteBytes(pictures / "notes.txt", std::vector<uint8_t>{'x'});
  Start();
  EXPECT_EQ(Drive(Concatenated(
                {BrowseToPictures(), {"list", "pick", "wide.jpg", "preview", "pick", "Small.JPG", "preview", "exit"}})),
            (std::vector<std::string>{"list Small.JPG", "list wide.jpg", "preview 214 142", "preview 200 150"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
}

TEST_F(AmbrellOnWine, TheTreesMenuActsOnTheFolderUnderThePointerAndCollapsingSelectsTheCollapsedFolder) {
  const std::vector<uint8_t> a = MakeJpeg({.width = 400, .height = 300});
  WriteBytes(pictures / "a.jpg", a);
  fs::create_directories(own / "Other");
  WriteBytes(own / "Other" / "x.jpg", a);
  WriteBytes(own / "top.jpg", a);
  // The menu on Other chooses entry 2, Rename. The selection stays on Pics, so the batch shrinks
  // only a.jpg; collapsing own then selects own and lists top.jpg.
  Start();
  // Renaming the folder beside the selected one through its menu leaves the selection,
  // and the batch, where they were.
  EXPECT_EQ(Drive(Concatenated({BrowseToPictures(),
                                StepsTo("menu", own / "Other"),
                                {"2", "edit-label", "Renamed", "list", "click", "SpeedButton2", "memo"},
                                StepsTo("collapse", own.path()),
                                {"list", "exit"}})),
            (std::vector<std::string>{"list a.jpg", "memo 缩略图生成：" + WindowsPath("a_s.jpg"), "list top.jpg"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
  EXPECT_FALSE(fs::exists(own / "Other"));
  EXPECT_TRUE(fs::exists(own / "Renamed" / "x.jpg"));
  EXPECT_FALSE(fs::exists(own / "Renamed" / "x_s.jpg"));
  // Other became Renamed without x.jpg being shrunk. With the default settings, a_s.jpg equals
  // ShrinkJpeg at 100 percent.
  EXPECT_EQ(ReadBytes(pictures / "a_s.jpg"), *ShrinkJpeg(a, kWhole));
}

TEST_F(AmbrellOnWine, ShrinksOneOrAllPicturesUnderBothNamings) {
  const std::vector<uint8_t> a = MakeJpeg({.width = 400, .height = 300}), b = MakeJpeg({.width = 320, .height = 240});
  WriteBytes(pictures / "a.jpg", a);
  WriteBytes(pictures / "B.JPG", b);
  Start();
  // At 50 percent, the single command on B.JPG writes b_s.jpg. The batch then writes a_s.jpg and
  // B_s.JPG, and the bar ends hidden with range 0 to 2 at position 2.
  const std::vector<std::string> lines =
      Drive(Concatenated({BrowseToPictures(),
                          {"set", "editRate", "50", "pick", "B.JPG", "click", "SpeedButton1", "memo", "click",
                           "SpeedButton2", "memo", "bar", "exit"}}));
  const std::string single = WindowsPath("b_s.jpg"), first = WindowsPath("a_s.jpg"), second = WindowsPath("B_s.JPG");
  EXPECT_EQ(lines, (std::vector<std::string>{"memo 缩略图生成：" + single, "memo 缩略图生成：" + first,
                                             "memo 缩略图生成：" + second, "bar 0 0 2 2"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
  // The single command writes the lower-cased copy, the batch keeps the case it lists: on
  // Windows both name one file.
  EXPECT_EQ(ReadBytes(pictures / "a_s.jpg"), *ShrinkJpeg(a, kHalf));
  EXPECT_EQ(ReadBytes(WindowsFile("b_s.jpg")), *ShrinkJpeg(b, kHalf));
  EXPECT_EQ(ReadBytes(pictures / "a.jpg"), a);

  // The outputs are removed so the next batch lists only the two originals.
  fs::remove(pictures / "a_s.jpg");
  fs::remove(WindowsFile("b_s.jpg"));
  // A new window starts with the default settings again, and rbname1 writes each result under the
  // original's own name.
  Start();
  EXPECT_EQ(Drive(Concatenated({BrowseToPictures(), {"click", "rbname1", "click", "SpeedButton2", "memo", "exit"}})),
            (std::vector<std::string>{"memo 缩略图生成：" + WindowsPath("a.jpg"),
                                      "memo 缩略图生成：" + WindowsPath("B.JPG")}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
  // The originals are replaced by their copies shrunk at 100 percent.
  EXPECT_EQ(ReadBytes(pictures / "a.jpg"), *ShrinkJpeg(a, kWhole));
  EXPECT_EQ(ReadBytes(pictures / "B.JPG"), *ShrinkJpeg(b, kWhole));
}

TEST_F(AmbrellOnWine, OpensAtAFolderOrAPictureGivenOnTheCommandLineOrDropped) {
  WriteBytes(pictures / "wide.jpg", MakeJpeg({.width = 3000, .height = 2000}));
  WriteBytes(pictures / "b.jpg", MakeJpeg({.width = 200, .height = 150}));
  // When given a folder, the window lists it and previews nothing (0 0). A picture opens its
  // folder and shows that picture; drops behave the same way.
  Start({WindowsPath("")});
  EXPECT_EQ(Drive({"list", "preview", "exit"}),
            (std::vector<std::string>{"list b.jpg", "list wide.jpg", "preview 0 0"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
  Start({WindowsPath("wide.jpg")});
  EXPECT_EQ(Drive({"preview", "exit"}), (std::vector<std::string>{"preview 214 142"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
  Start();
  EXPECT_EQ(Drive({"drop", WindowsPath(""), "list", "drop", WindowsPath("b.jpg"), "preview", "exit"}),
            (std::vector<std::string>{"list b.jpg", "list wide.jpg", "preview 200 150"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
}

TEST_F(AmbrellOnWine, EscStopsABatchAfterThePicturesInHand) {
  for (int i = 0; i < 40; ++i)
    WriteBytes(pictures / ("p" + std::to_string(i + 10) + ".jpg"), MakeJpeg({.width = 600, .height = 400}));
  Start({WindowsPath("")});
  // The helper thread posts Esc once the log shows 10 lines, while the batch started by
  // SpeedButton2 runs on.
  const std::vector<std::string> lines = Drive({"stop-after", "10", "click", "SpeedButton2", "memo", "bar", "exit"});
  EXPECT_EQ(window_->WaitFor(1min), 0);
  // The output is one memo line per written picture, then the stop line, then the bar. 13 lines
  // thus means at least 11 pictures written.
  ASSERT_GE(lines.size(), 13u);
  const size_t written = lines.size() - 2;
  EXPECT_LT(written, 40u);
  EXPECT_EQ(lines[written], "memo 已停止：" + std::to_string(written) + "/40");
  // The bar is hidden with range 0 to 40 and stops at the number written.
  EXPECT_EQ(lines.back(), "bar 0 0 40 " + std::to_string(written));
  // Exactly the first `written` pictures in list order have copies.
  for (size_t i = 0; i < 40; ++i)
    EXPECT_EQ(fs::exists(pictures / ("p" + std::to_string(i + 10) + "_s.jpg")), i < written) << i;
}

TEST_F(AmbrellOnWine, ACorruptPictureStopsTheBatchWithItsErrorBox) {
  WriteBytes(pictures / "a.jpg", MakeJpeg({.width = 400, .height = 300}));
  WriteBytes(pictures / "b.jpg", std::vector<uint8_t>{'b', 'a', 'd'});
  WriteBytes(pictures / "c.jpg", MakeJpeg({.width = 400, .height = 300}));
  Start();
  // The bytes "bad" raise a box with the JPEG error. a.jpg was already written, the bar stays
  // visible at 1 of 3, and c.jpg is never shrunk.
  EXPECT_EQ(Drive(Concatenated({BrowseToPictures(), {"click", "SpeedButton2", "memo", "bar", "exit"}})),
            (std::vector<std::string>{"box Morvane<Pellmoor>|JPEG error #53.",
                                      "memo 缩略图生成：" + WindowsPath("a_s.jpg"), "bar 1 0 3 1"}));
  EXPECT_EQ(window_->WaitFor(1min), 0);
  EXPECT_FALSE(fs::exists(pictures / "c_s.jpg"));
}

}  // namespace
}  // namespace ambrell
