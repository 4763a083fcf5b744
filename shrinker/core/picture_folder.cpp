/*
 * Lists the JPEG files of a folder and, when asked, of its sub-folders. Collect reads each folder
 * through ReadFolder and sorts its entries with NaturalLess. It keeps visible files named ".jpg"
 * that do not carry the "_s" suffix, then recurses into visible sub-folders, appending full paths
 * to one shared vector. NaturalLess splits both names into runs of digits and of other characters
 * and compares them run by run.
 */
#include "picture_folder.h"

#include <algorithm>

#include "file_io.h"
#include "output_naming.h"

namespace ambrell {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The run of digits, or of other characters, that starts at `at`.
std::string_view RunAt(std::string_view text, size_t at) {
  // `at` must be below text.size(); NaturalLess only calls this while both indices are in range.
  const bool digits = IsDigit(text[at]);
  size_t end = at;
  while (end < text.size() && IsDigit(text[end]) == digits) ++end;
  return text.substr(at, end - at);
}

// Leading zeros go, but one digit stays, so "000" counts as "0". Then the longer run is larger,
// and equal lengths compare digit by digit, so long runs cannot overflow; e.g. "007" against "10"
// becomes "7" against "10", which gives -1.
int CompareNumbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

int CompareText(std::string_view a, std::string_view b) {
  return LowerAscii(std::string(a)).compare(LowerAscii(std::string(b)));
}

bool IsJpegName(const std::string& name) {
  // Requiring more than four characters keeps a bare ".jpg" out.
  return name.size() > 4 && LowerAscii(name.substr(name.size() - 4)) == ".jpg";
}

// A name whose suffixed form would be itself: "x_s.jpg" is what "x.jpg" gives.
bool CarriesTheSuffix(const std::string& name) {
  // The same first ".jpg" that SuffixedPath uses is looked at, so "x_s.jpg" is skipped while
  // "x.jpg" is kept.
  const size_t extension = LowerAscii(name).find(".jpg");
  return extension != std::string::npos && extension >= 2 && name.compare(extension - 2, 2, "_s") == 0;
}

std::string Joined(const std::string& folder, const std::string& name) {
  // No second separator is added when the folder already ends in one, as a root does.
  return !folder.empty() && IsFolderSeparator(folder.back()) ? folder + name : folder + kFolderSeparator + name;
}

void Collect(const std::string& folder, bool recursive, std::vector<std::string>& pictures) {
  std::vector<FolderEntry> entries = ReadFolder(folder);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return NaturalLess(a.name, b.name); });
  for (const FolderEntry& entry : entries)
    if (entry.kind == FolderEntry::Kind::File && !entry.hidden && IsJpegName(entry.name) &&
        !CarriesTheSuffix(entry.name))
      pictures.push_back(Joined(folder, entry.name));
  if (!recursive) return;
  // A second pass puts all of a folder's own pictures before any of its sub-folders' pictures.
  for (const FolderEntry& entry : entries)
    if (entry.kind == FolderEntry::Kind::Folder && !entry.hidden) Collect(Joined(folder, entry.name), true, pictures);
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::string_view runA = RunAt(a, i), runB = RunAt(b, j);
    const bool numbers = IsDigit(runA.front()) && IsDigit(runB.front());
    const int order = numbers ? CompareNumbers(runA, runB) : CompareText(runA, runB);
    if (order != 0) return order < 0;
    i += runA.size();
    j += runB.size();
  }
  // When one name runs out first, that shorter name is less; e.g. "a1" < "a1b".
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  // Names equal in natural order, such as "a01" and "a1" or "A" and "a", fall back to byte order,
  // so the order is total and repeatable.
  return a < b;
}

std::vector<std::string> PicturesInFolder(const std::string& folder, bool recursive) {
  std::vector<std::string> pictures;
  Collect(folder, recursive, pictures);
  return pictures;
}

}  // namespace ambrell
