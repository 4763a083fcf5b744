/*
 * Checks the form's settings fields: the check each number field runs on every text change,
 * meaning which message is shown, what the field holds at that moment and the text it is left
 * with. Also checks the starting state, which fields each rule enables, and what ReadSettings and
 * ReadNaming return. RecordingSink's onShow hook captures the field's text while each message is
 * shown.
 */
#include "form_fixture.h"
#include "texts.h"

namespace ambrell {
namespace {

// Typed keys cause one change per character; a text set at once causes a single change.
struct Step {
  const char* keys;  // typed after selecting the whole text; nullptr: `text` is set by the program
  const char* text;
};

// Range messages appear while the bad text is still in the field, and the field is then reset to
// 100; for input that is not a number, the field already holds 100 when the message shows. "$64"
// and " 50" pass without a message and are kept.
TEST_F(FormTest, EveryFieldChecksItsTextOnEachChange) {
  const QString tooLarge = texts::kLargestSide, tooSmall = texts::kSmallestSide, notANumber = texts::kEnterNumber,
                onlyShrinks = texts::kOnlyShrinks;
  const struct {
    const char* name;
    QLineEdit* TForm1::*field;
    QRadioButton* TForm1::*rule;
    Step step;
    std::vector<std::pair<QString, QString>> messages;  // text shown, field's text meanwhile
    QString final;
  } cases[] = {
      {"1500 typed digit by digit", &TForm1::editHH, &TForm1::rb2, {"1500", nullptr}, {{tooLarge, "1500"}}, "100"},
      {"1000 accepted", &TForm1::editW, &TForm1::rb4, {"1000", nullptr}, {}, "1000"},
      {"101 per cent", &TForm1::editRate, &TForm1::rb1, {"101", nullptr}, {{onlyShrinks, "101"}}, "100"},
      {"100 per cent accepted", &TForm1::editRate, &TForm1::rb1, {"100", nullptr}, {}, "100"},
      {"0", &TForm1::editQH, &TForm1::rb5, {"0", nullptr}, {{tooSmall, "0"}}, "100"},
      {"a lone minus", &TForm1::editWW, &TForm1::rb3, {"-", nullptr}, {{notANumber, "100"}}, "100"},
      {"a trailing blank", &TForm1::editQW, &TForm1::rb5, {"50 ", nullptr}, {{notANumber, "100"}}, "100"},
      {"letters", &TForm1::editH, &TForm1::rb4, {"4a", nullptr}, {{notANumber, "100"}}, "100"},
      {"hexadecimal", &TForm1::editRate, &TForm1::rb1, {nullptr, "$64"}, {}, "$64"},
      {"a leading blank", &TForm1::editRate, &TForm1::rb1, {nullptr, " 50"}, {}, " 50"},
      {"-100", &TForm1::editHH, &TForm1::rb2, {nullptr, "-100"}, {{tooSmall, "-100"}}, "100"},
      {"empty", &TForm1::editRate, &TForm1::rb1, {nullptr, ""}, {{notANumber, "100"}}, "100"},
      {"beyond 32 bits", &TForm1::editRate, &TForm1::rb1, {nullptr, "99999999999"}, {{notANumber, "100"}}, "100"},
  };
  for (const auto& c : cases) {
    // A pointer to a member picks out this case's field on the current window.
    QLineEdit* field = Form().*c.field;
    (Form().*c.rule)->click();
    // Starts each case from a valid value, so every step is a real change.
    field->setText("7");
    sink.shown.clear();
    std::vector<QString> textsMeanwhile;
    sink.onShow = [&] { textsMeanwhile.push_back(field->text()); };
    if (c.step.keys) {
      // Selecting everything first makes the first typed key replace the starting text.
      field->selectAll();
      QTest::keyClicks(field, c.step.keys);
    } else {
      field->setText(c.step.text);
    }
    std::vector<std::pair<QString, QString>> seen;
    // onShow pushes one text per message, so both vectors line up index by index.
    for (size_t i = 0; i < sink.shown.size(); ++i) seen.emplace_back(sink.shown[i].text, textsMeanwhile[i]);
    EXPECT_EQ(seen, c.messages) << c.name;
    EXPECT_EQ(field->text(), c.final) << c.name;
    // Each message uses the application title as its caption and has no icon.
    for (const auto& message : sink.shown) {
      EXPECT_EQ(message.caption, texts::kApplicationTitle);
      EXPECT_EQ(message.icon, platform::MessageIcon::None);
    }
  }
}

// Backspace on "5" leaves the field empty, which asks for a number and puts back 100.
TEST_F(FormTest, DeletingTheLastDigitPutsBack100) {
  Form().editRate->setText("5");
  Form().editRate->setFocus();
  Form().editRate->end(false);
  QTest::keyClick(Form().editRate, Qt::Key_Backspace);
  EXPECT_EQ(sink.Texts(), std::vector<QString>{texts::kEnterNumber});
  EXPECT_EQ(Form().editRate->text(), "100");
}

// rbname2 is the suffix naming, as ReadNaming below shows; the suffix field holds "_s" but stays
// disabled.
TEST_F(FormTest, StartsWithThePercentageRuleAndNoMessage) {
  TForm1& form = Form();
  EXPECT_TRUE(form.rb1->isChecked());
  EXPECT_TRUE(form.editRate->isEnabled());
  for (QLineEdit* field : {form.editHH, form.editWW, form.editH, form.editW, form.editQH, form.editQW}) {
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(field->text(), "100");
  }
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_TRUE(form.rbname2->isChecked());
  EXPECT_FALSE(form.rbname3->isEnabled());
  EXPECT_FALSE(form.Edit2->isEnabled());
  EXPECT_EQ(form.Edit2->text(), "_s");
}

// rb4 enables only editH and editW, and switching rules leaves every field's text as it was.
TEST_F(FormTest, ChoosingARuleEnablesExactlyItsFieldsAndKeepsTheTexts) {
  TForm1& form = Form();
  form.editRate->setText("50");
  form.rb4->click();
  EXPECT_FALSE(form.editRate->isEnabled());
  EXPECT_TRUE(form.editH->isEnabled());
  EXPECT_TRUE(form.editW->isEnabled());
  for (QLineEdit* field : {form.editHH, form.editWW, form.editQH, form.editQW}) EXPECT_FALSE(field->isEnabled());
  EXPECT_EQ(form.editRate->text(), "50");
  form.rb1->click();
  EXPECT_TRUE(form.editRate->isEnabled());
  EXPECT_FALSE(form.editH->isEnabled());
}

// Fields belonging to rules that are not chosen read as 0; under rb5, "$190" is read as
// hexadecimal 190, which is 400.
TEST_F(FormTest, ReadSettingsReadsOnlyTheChosenRulesFields) {
  TForm1& form = Form();
  for (QLineEdit* field : {form.editRate, form.editHH, form.editWW, form.editH, form.editW}) field->setText("9");
  form.editQH->setText("300");
  form.editQW->setText("$190");
  const struct {
    QRadioButton* rule;
    ShrinkSettings settings;
  } cases[] = {
      {form.rb1, {ShrinkMode::Percent, 9, 0, 0}},          {form.rb2, {ShrinkMode::ByHeight, 0, 9, 0}},
      {form.rb3, {ShrinkMode::ByWidth, 0, 0, 9}},          {form.rb4, {ShrinkMode::Exact, 0, 9, 9}},
      {form.rb5, {ShrinkMode::BoundByRatio, 0, 300, 400}},
  };
  for (const auto& c : cases) {
    c.rule->click();
    const ShrinkSettings read = form.ReadSettings();
    EXPECT_EQ(read.Mode, c.settings.Mode);
    EXPECT_EQ(read.Percent, c.settings.Percent);
    EXPECT_EQ(read.Height, c.settings.Height);
    EXPECT_EQ(read.Width, c.settings.Width);
  }
  // Suffix naming is the starting choice, and rbname1 switches to overwriting.
  EXPECT_EQ(form.ReadNaming(), NamingMode::Suffix);
  form.rbname1->click();
  EXPECT_EQ(form.ReadNaming(), NamingMode::Overwrite);
}

}  // namespace
}  // namespace ambrell
