#include "progress_bar.h"

#include <algorithm>

namespace platform {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  Apply();
}

void ProgressBar::SetMin(int min) {
  min_ = min;
  max_ = std::max(max_, min_);
  Apply();
}

void ProgressBar::SetMax(int max) {
  max_ = max;
  min_ = std::min(min_, max_);
  Apply();
}

void ProgressBar::SetPosition(int position) {
  position_ = position;
  Apply();
}

void ProgressBar::Apply() {
  position_ = std::clamp(position_, min_, max_);
  // An empty range would make Qt's bar show a busy animation: show it empty instead.
  if (min_ == max_) {
    setRange(0, 1);
    setValue(0);
  } else {
    setRange(min_, max_);
    setValue(position_);
  }
}

}  // namespace platform
