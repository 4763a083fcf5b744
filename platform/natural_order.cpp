/*
 * Compares two strings run by run: digit runs by numeric value, other runs without regard to case,
 * then the whole strings as a last resort.
 */
#include "natural_order.h"

namespace platform {
namespace {

// The run of digits, or of other characters, that starts at `at`.
QStringView RunAt(const QString& text, qsizetype at) {
  // Callers pass only positions inside the text, so text[at] exists.
  const bool digits = text[at].isDigit();
  qsizetype end = at;
  while (end < text.size() && text[end].isDigit() == digits) ++end;
  return QStringView(text).mid(at, end - at);
}

// Leading zeros are stripped, keeping one digit, so "007" equals "7" and "0" stays "0"; of two
// runs left, the longer is the larger, so "10" > "9".
int CompareNumbers(QStringView a, QStringView b) {
  while (a.size() > 1 && a.front() == u'0') a = a.mid(1);
  while (b.size() > 1 && b.front() == u'0') b = b.mid(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

bool NaturalLess(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const QStringView runA = RunAt(a, i), runB = RunAt(b, j);
    // A digit run met by a non-digit run is compared as text.
    const bool numbers = runA.front().isDigit() && runB.front().isDigit();
    const int order = numbers ? CompareNumbers(runA, runB) : runA.compare(runB, Qt::CaseInsensitive);
    if (order != 0) return order < 0;
    i += runA.size();
    j += runB.size();
  }
  // When one string runs out first, it is the lesser: "photo" before "photo 2".
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  // Strings equal run by run, such as "File 1" and "file 01", still get a fixed order.
  return a < b;
}

}  // namespace platform
