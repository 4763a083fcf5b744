/*
 * Builds the main window from Qt widgets and the platform's controls, joined by two splitters and
 * placed at fixed coordinates inside group boxes. It then wraps them in the qt adapters and hands
 * those to form::Form1. Construction runs in a set order: widgets, adapters, form, connections,
 * FormCreate, and last an optional Open. Every signal that reaches the form goes through
 * platform::Guarded.
 */
#include "tform1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "application.h"
#include "program_icon.h"
#include "qt_controls.h"
#include "texts.h"

namespace ambrell {
namespace {

// FormCreate, FormResize and setMinimumSize all use these, so the window is never kept below 800
// by 600.
constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 600;
constexpr QColor kLogBackground{215, 228, 242};
// Group boxes as the classic desktop drew them: an etched two-pixel frame with the caption on it.
constexpr char kGroupBoxes[] =
    "QGroupBox { border: 2px groove #c8c8c8; margin-top: 6px; padding-top: 4px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 2px; }";
// Number fields and naming fields get a one-pixel flat border, and a grey look when disabled.
constexpr char kFlatEdit[] =
    "QLineEdit { border: 1px solid #7f7f7f; background: white; padding: 0 1px; }"
    "QLineEdit:disabled { background: #f0f0f0; color: #7f7f7f; }";

// The families are tried in order, so a system without the first falls back to a CJK face that can
// show the Chinese captions; the size is in pixels, 11 by default.
QFont WindowFont(int pixels = 11) {
  QFont font;
  font.setFamilies({"MS Sans Serif", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "sans-serif"});
  font.setPixelSize(pixels);
  return font;
}

// Creates a widget from the given constructor arguments and names it; a passed parent owns it,
// otherwise the layout or splitter it joins takes it over.
template <class Widget, class... Arguments>
Widget* Named(const char* name, Arguments&&... arguments) {
  auto* widget = new Widget(std::forward<Arguments>(arguments)...);
  widget->setObjectName(name);
  return widget;
}

// A control at its stored place inside a group box.
template <class Widget>
Widget* Placed(Widget* widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, width, height);
  return widget;
}

QLabel* Label(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

// Starts with the text 100 and is made before ConnectHandlers runs, so that text raises no change
// handler.
QLineEdit* NumberField(const char* name, QWidget* parent, int x, int y) {
  auto* field = Placed(Named<QLineEdit>(name, "100", parent), x, y, 41, 19);
  field->setStyleSheet(kFlatEdit);
  return field;
}

QRadioButton* Radio(const char* name, const char* caption, QWidget* parent, int x, int y, int width) {
  return Placed(Named<QRadioButton>(name, QString::fromUtf8(caption), parent), x, y, width, 17);
}

QToolButton* ToolButton(const char* name, const char* caption, QWidget* parent, int x, int width) {
  auto* button = Placed(Named<QToolButton>(name, parent), x, 4, width, 35);
  button->setText(QString::fromUtf8(caption));
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

QGroupBox* GroupBox(const char* name, const char* caption = "") {
  return Named<QGroupBox>(name, QString::fromUtf8(caption));
}

}  // namespace

// The form's controls over this window's widgets.
struct TForm1::Controls {
  qt::GroupBox GroupBox4;
  qt::RadioButton rb1, rb2, rb3, rb4, rb5;
  qt::Edit editRate, editHH, editWW, editH, editW, editQH, editQW;
  qt::RadioButton rbname1;
  qt::ProgressBar ProgressBar1;
  qt::Memo Memo1;
  qt::ShellTreeView ShellTreeView1;
  qt::FileListBox FileListBox1;
  qt::Image Image1;
  qt::BatchWatch batchWatch;
  qt::Messages messages;

  // The braces fill Form1Controls in its declared order, so this list must follow that struct
  // field by field; the result refers into this object, which must outlive the form.
  form::Form1Controls Form() {
    return {GroupBox4,      rb1,          rb2,    rb3,        rb4,     rb5,     editRate,     editHH,
            editWW,         editH,        editW,  editQH,     editQW,  rbname1, ProgressBar1, Memo1,
            ShellTreeView1, FileListBox1, Image1, batchWatch, messages};
  }
};

TForm1::~TForm1() = default;

// Builds from top to bottom: the toolbar, then a vertical splitter with the browsing area above
// the bottom row of settings, processing and naming panels.
TForm1::TForm1(const QString& path) {
  setObjectName("Form1");
  setWindowTitle(texts::kWindowCaption);
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());
  setStyleSheet(kGroupBoxes);
  setGeometry(417, 139, 768, 570);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildToolBar();
  column->addWidget(ToolBar1);
  Splitter1 = Named<QSplitter>("Splitter1", Qt::Vertical);
  Splitter1->setHandleWidth(6);
  Splitter1->setChildrenCollapsible(false);
  column->addWidget(Splitter1, 1);
  BuildBrowsingArea();
  GroupBox2 = GroupBox("GroupBox2");
  auto* bottom = new QHBoxLayout(GroupBox2);
  bottom->setContentsMargins(2, 2, 2, 2);
  BuildSettingsPanel();
  BuildProcessingPanel();
  BuildNamingPanel();
  bottom->addWidget(GroupBox3);
  bottom->addWidget(GroupBox4, 1);
  bottom->addWidget(GroupBox6);
  Splitter1->addWidget(GroupBox1);
  Splitter1->addWidget(GroupBox2);
  // Only the browsing area grows when the window grows; the bottom row keeps its height.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({height() - 250, 250});

  // The adapters are made only after every Build method has run, because each one takes a
  // reference to a widget that must already exist.
  controls_.reset(new Controls{qt::GroupBox(*GroupBox4),
                               qt::RadioButton(*rb1),
                               qt::RadioButton(*rb2),
                               qt::RadioButton(*rb3),
                               qt::RadioButton(*rb4),
                               qt::RadioButton(*rb5),
                               qt::Edit(*editRate),
                               qt::Edit(*editHH),
                               qt::Edit(*editWW),
                               qt::Edit(*editH),
                               qt::Edit(*editW),
                               qt::Edit(*editQH),
                               qt::Edit(*editQW),
                               qt::RadioButton(*rbname1),
                               qt::ProgressBar(*ProgressBar1),
                               qt::Memo(*Memo1),
                               qt::ShellTreeView(*ShellTreeView1),
                               qt::FileListBox(*FileListBox1),
                               qt::Image(*Image1),
                               qt::BatchWatch(*StopHint),
                               qt::Messages()});
  // The form gets references into controls_, which is declared before form_ and so is destroyed
  // after it.
  form_ = std::make_unique<form::Form1>(controls_->Form());
  // Handlers are connected only once the form exists, since each connection calls into it.
  ConnectHandlers();
  ShellTreeView1->Start();
  // Creation runs after the handlers are connected, so any text the form sets here already reaches
  // its change handlers.
  platform::Guarded([this] { FormCreate(); });
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  setAcceptDrops(true);
  // An empty path opens nothing and leaves the window as FormCreate set it.
  if (!path.isEmpty()) Open(path);
}

void TForm1::BuildToolBar() {
  ToolBar1 = Named<QWidget>("ToolBar1");
  ToolBar1->setFixedHeight(43);
  SpeedButton1 = ToolButton("SpeedButton1", texts::kShrinkOne, ToolBar1, 8, 98);
  SpeedButton2 = ToolButton("SpeedButton2", texts::kShrinkAll, ToolBar1, 8 + 98 + 8, 100);
  SpeedButton3 = ToolButton("SpeedButton3", texts::kExit, ToolBar1, 8 + 98 + 8 + 100 + 8, 94);
  StopHint = Named<QLabel>("StopHint", QString::fromUtf8(texts::kEscStops), ToolBar1);
  StopHint->adjustSize();
  // The hint starts 24 pixels right of the last button (x = 340) and is centred on the buttons'
  // height, for example at y = 15 for a 13-pixel label.
  StopHint->move(8 + 98 + 8 + 100 + 8 + 94 + 24, 4 + (35 - StopHint->height()) / 2);
  StopHint->hide();
}

void TForm1::BuildBrowsingArea() {
  GroupBox1 = GroupBox("GroupBox1");
  auto* row = new QHBoxLayout(GroupBox1);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(0);

  Splitter2 = Named<QSplitter>("Splitter2", Qt::Horizontal);
  Splitter2->setHandleWidth(4);
  Splitter2->setChildrenCollapsible(false);
  ShellTreeView1 = Named<platform::ShellTreeView>(
      "ShellTreeView1", platform::ShellNames{texts::kDesktop, texts::kComputer, texts::kHomeFolder, texts::kRecycleBin,
                                             texts::kOpen, texts::kRename});
  FileListBox1 = Named<platform::FileListBox>("FileListBox1");
  Splitter2->addWidget(ShellTreeView1);
  Splitter2->addWidget(FileListBox1);
  Splitter2->setStretchFactor(0, 0);
  Splitter2->setStretchFactor(1, 1);
  // QSplitter shares the space in proportion to these sizes, so the tree starts narrow and, with
  // stretch 0, keeps its width while the file list takes any growth.
  Splitter2->setSizes({207, 1000});
  row->addWidget(Splitter2, 1);

  GroupBox5 = GroupBox("GroupBox5", texts::kPreview);
  GroupBox5->setFixedWidth(215);
  auto* inside = new QVBoxLayout(GroupBox5);
  inside->setContentsMargins(0, 0, 0, 0);
  Image1 = Named<platform::Image>("Image1");
  inside->addWidget(Image1);
  row->addWidget(GroupBox5);
}

void TForm1::BuildSettingsPanel() {
  GroupBox3 = GroupBox("GroupBox3", texts::kSettings);
  // This box has no layout, so its children keep the coordinates given below, and its width is
  // fixed to hold them.
  GroupBox3->setFixedWidth(210);
  QWidget* box = GroupBox3;
  rb1 = Radio("rb1", texts::kByPercent, box, 16, 32, 100);
  // The percentage rule starts chosen, before its toggled signal is connected.
  rb1->setChecked(true);
  editRate = NumberField("editRate", box, 120, 32);
  Label(box, texts::kPercentSign, 168, 32)->setFont(WindowFont(13));
  rb2 = Radio("rb2", texts::kByHeight, box, 16, 58, 100);
  editHH = NumberField("editHH", box, 120, 56);
  rb3 = Radio("rb3", texts::kByWidth, box, 16, 82, 100);
  editWW = NumberField("editWW", box, 120, 80);
  rb4 = Radio("rb4", texts::kCustom, box, 16, 107, 66);
  Label(box, texts::kHeight, 88, 108);
  editH = NumberField("editH", box, 120, 104);
  Label(box, texts::kWidth, 88, 131);
  editW = NumberField("editW", box, 120, 128);
  rb5 = Radio("rb5", texts::kBoundByRatio, box, 16, 152, 185);
  Label(box, texts::kHeightBound, 36, 174);
  editQH = NumberField("editQH", box, 120, 170);
  Label(box, texts::kWidthBound, 35, 194);
  editQW = NumberField("editQW", box, 120, 192);
}

void TForm1::BuildProcessingPanel() {
  GroupBox4 = GroupBox("GroupBox4", texts::kProcessing);
  auto* inside = new QVBoxLayout(GroupBox4);
  inside->setContentsMargins(2, 2, 2, 2);
  inside->setSpacing(0);
  ProgressBar1 = Named<platform::ProgressBar>("ProgressBar1");
  ProgressBar1->setFixedHeight(8);
  inside->addWidget(ProgressBar1);

  Memo1 = Named<QPlainTextEdit>("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette colours = Memo1->palette();
  colours.setColor(QPalette::Text, Qt::blue);
  colours.setColor(QPalette::Base, kLogBackground);
  Memo1->setPalette(colours);
  inside->addWidget(Memo1, 1);
}

void TForm1::BuildNamingPanel() {
  GroupBox6 = GroupBox("GroupBox6", texts::kNaming);
  GroupBox6->setFixedWidth(215);
  QPalette black = GroupBox6->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  GroupBox6->setPalette(black);
  QWidget* box = GroupBox6;

  rbname1 = Radio("rbname1", texts::kOverwrite, box, 24, 32, 86);
  QLabel* warning = Label(box, texts::kOverwriteWarning, 112, 32);
  QPalette red = warning->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  warning->setPalette(red);

  rbname2 = Radio("rbname2", texts::kSuffixInFolder, box, 24, 64, 180);
  // The suffix choice starts chosen; the third choice is disabled, so only the first two can be
  // picked.
  rbname2->setChecked(true);
  Label(box, texts::kSuffixLabel, 48, 88);
  Edit2 = Placed(Named<QLineEdit>("Edit2", "_s", box), 122, 82, 25, 19);
  Edit2->setReadOnly(true);
  Edit2->setEnabled(false);
  Edit2->setStyleSheet(kFlatEdit);

  rbname3 = Radio("rbname3", texts::kCustomFolder, box, 24, 120, 180);
  rbname3->setEnabled(false);
  Edit1 = Placed(Named<QLineEdit>("Edit1", box), 48, 144, 121, 19);
  Edit1->setReadOnly(true);
  Edit1->setEnabled(false);
  Edit1->setStyleSheet(kFlatEdit);
  SpeedButton4 = Placed(Named<QToolButton>("SpeedButton4", box), 176, 144, 20, 20);
  SpeedButton4->setText("...");
  SpeedButton4->setAutoRaise(true);
  SpeedButton4->setToolTip(QString::fromUtf8(texts::kChooseFolder));
}

void TForm1::ConnectHandlers() {
  form::Form1& form = *form_;
  // guard turns a Form1 member function into a slot that runs it inside platform::Guarded; it
  // captures the form by reference, which stays valid while form_ lives.
  const auto guard = [&form](void (form::Form1::*handler)()) {
    return [&form, handler] { platform::Guarded([&] { (form.*handler)(); }); };
  };
  connect(SpeedButton1, &QToolButton::clicked, this, guard(&form::Form1::SpeedButton1Click));
  connect(SpeedButton2, &QToolButton::clicked, this, guard(&form::Form1::SpeedButton2Click));
  connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::close);
  ShellTreeView1->SetChangeHandler(guard(&form::Form1::ShellTreeView1Change));
  FileListBox1->SetChangeHandler(guard(&form::Form1::FileListBox1Change));

  // rb1 to rb5 pass rules 1 to 5 to rbClick; rule is captured by value, so each slot keeps its own
  // number.
  int rule = 1;
  for (QRadioButton* button : {rb1, rb2, rb3, rb4, rb5}) {
    connect(button, &QRadioButton::toggled, this, [&form, rule](bool chosen) {
      // toggled fires both for the button being left and for the one being chosen; only the chosen
      // one calls the form, so each choice calls rbClick once.
      if (chosen) platform::Guarded([&] { form.rbClick(rule); });
    });
    ++rule;
  }
  // textChanged fires for typed text and for text set by code, so the form's own SetText calls
  // also run these handlers.
  connect(editRate, &QLineEdit::textChanged, this, guard(&form::Form1::editRateChange));
  connect(editHH, &QLineEdit::textChanged, this, guard(&form::Form1::editHHChange));
  connect(editWW, &QLineEdit::textChanged, this, guard(&form::Form1::editWWChange));
  connect(editH, &QLineEdit::textChanged, this, guard(&form::Form1::editHChange));
  connect(editW, &QLineEdit::textChanged, this, guard(&form::Form1::editWChange));
  connect(editQH, &QLineEdit::textChanged, this, guard(&form::Form1::editQHChange));
  connect(editQW, &QLineEdit::textChanged, this, guard(&form::Form1::editQWChange));
}

// The window's part of creation; the rest is the form's.
void TForm1::FormCreate() {
  // The window reaches the minimum size one side at a time before the form's own creation runs:
  // 768 by 570 becomes 768 by 600, then 800 by 600.
  resize(width(), kMinimumHeight);
  resize(kMinimumWidth, height());
  form_->FormCreate();
}

void TForm1::Open(const QString& path) {
  // The form requires an absolute path, so a relative one is resolved against the working
  // directory, then put into the file system's byte encoding with QFile::encodeName.
  const std::string absolute = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  // A path that is neither a folder nor a picture makes the form throw; the guard handles it
  // instead of letting it leave the handler.
  platform::Guarded([&] { form_->Open(absolute); });
}

// A folder or a picture dropped on the window is opened as if given on the command line.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only a drag of exactly one local file or folder is accepted; any other drag is refused.
  if (urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  Open(urls.front().toLocalFile());
}

void TForm1::resizeEvent(QResizeEvent* event) {
  MainForm::resizeEvent(event);
  FormResize();
}

void TForm1::FormResize() {
  // Each side is clamped on its own: a window resized to 760 by 650 becomes 800 by 650.
  if (width() < kMinimumWidth) resize(kMinimumWidth, height());
  if (height() < kMinimumHeight) resize(width(), kMinimumHeight);
}

}  // namespace ambrell
