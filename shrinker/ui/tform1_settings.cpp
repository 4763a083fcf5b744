// The settings panel: the five size rules, their fields and the check of every field.
#include <stdexcept>

#include "application.h"
#include "integer_text.h"
#include "message_sink.h"
#include "texts.h"
#include "tform1.h"

namespace ambrell {
namespace {

// These are the upper bounds that CheckField enforces: a percentage up to 100, and a side up to
// 1000.
constexpr int32_t kPercentLimit = 100;
constexpr int32_t kSideLimit = 1000;
// "100" is within both limits and above zero. So the nested check that putting it back triggers
// accepts it with no further message.
constexpr char kResetText[] = "100";

int32_t FieldValue(const QLineEdit* field) {
  const std::optional<int32_t> value = ParseInt32(field->text().toStdString());
  // Unlike CheckField, reading a field that does not parse throws, with the field's text quoted.
  // ReadSettings passes the exception on to its caller.
  if (!value) throw std::runtime_error("'" + field->text().toStdString() + "' is not a valid integer value");
  return *value;
}

}  // namespace

void TForm1::rbClick(int rule) {
  // Row i holds the fields of rule i+1. For example, rule 4 enables editH and editW and disables
  // the other five. A rule outside 1 to 5 disables all seven fields.
  const std::vector<std::vector<QLineEdit*>> fieldsOfRule = {
      {editRate}, {editHH}, {editWW}, {editH, editW}, {editQH, editQW}};
  for (size_t i = 0; i < fieldsOfRule.size(); ++i)
    for (QLineEdit* field : fieldsOfRule[i]) field->setEnabled(int(i) + 1 == rule);
}

// Runs on every change of a field's text. Putting back "100" changes the text again, which
// runs this check once more, nested, before setText returns.
void TForm1::CheckField(QLineEdit* field, int32_t limit, const char* tooLarge) {
  const std::optional<int32_t> value = ParseInt32(field->text().toStdString());
  if (!value) {
    field->setText(kResetText);
    platform::ShowMessage(QString::fromUtf8(texts::kEnterNumber));
    return;
  }
  // With "5000" in a side field, this message shows and the reset to "100" passes its nested
  // check. The <= 0 test below still sees 5000 and stays quiet. With "0", this test is skipped and
  // the smallest-side message shows instead.
  if (*value > limit) {
    platform::ShowMessage(QString::fromUtf8(tooLarge));
    field->setText(kResetText);
  }
  if (*value <= 0) {
    platform::ShowMessage(QString::fromUtf8(texts::kSmallestSide));
    field->setText(kResetText);
  }
}

void TForm1::editRateChange() { CheckField(editRate, kPercentLimit, texts::kOnlyShrinks); }
void TForm1::editHHChange() { CheckField(editHH, kSideLimit, texts::kLargestSide); }
void TForm1::editWWChange() { CheckField(editWW, kSideLimit, texts::kLargestSide); }
void TForm1::editHChange() { CheckField(editH, kSideLimit, texts::kLargestSide); }
void TForm1::editWChange() { CheckField(editW, kSideLimit, texts::kLargestSide); }
void TForm1::editQHChange() { CheckField(editQH, kSideLimit, texts::kLargestSide); }
void TForm1::editQWChange() { CheckField(editQW, kSideLimit, texts::kLargestSide); }

ShrinkSettings TForm1::ReadSettings() const {
  ShrinkSettings settings;
  // Only the checked rule's fields are read. With no rule checked, the settings come back
  // default-constructed.
  if (rb1->isChecked()) {
    settings.Mode = ShrinkMode::Percent;
    settings.Percent = FieldValue(editRate);
  } else if (rb2->isChecked()) {
    settings.Mode = ShrinkMode::ByHeight;
    settings.Height = FieldValue(editHH);
  } else if (rb3->isChecked()) {
    settings.Mode = ShrinkMode::ByWidth;
    settings.Width = FieldValue(editWW);
  } else if (rb4->isChecked()) {
    settings.Mode = ShrinkMode::Exact;
    settings.Height = FieldValue(editH);
    settings.Width = FieldValue(editW);
  } else if (rb5->isChecked()) {
    settings.Mode = ShrinkMode::BoundByRatio;
    settings.Height = FieldValue(editQH);
    settings.Width = FieldValue(editQW);
  }
  return settings;
}

// Only rbname1 yields Overwrite; either of the other naming buttons yields Suffix.
NamingMode TForm1::ReadNaming() const { return rbname1->isChecked() ? NamingMode::Overwrite : NamingMode::Suffix; }

}  // namespace ambrell
