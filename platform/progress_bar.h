#pragma once

#include <QProgressBar>

namespace platform {

// A progress bar whose position always lies between its minimum and maximum: lowering the
// maximum below the position pulls the position down, and a position beyond the range
// stops at its end. (Qt's own bar resets itself instead.)
class ProgressBar : public QProgressBar {
 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);

 private:
  void Apply();

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

}  // namespace platform
