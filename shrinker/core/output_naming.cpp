/*
 * Builds the source and output paths of a job. When overwriting, the output is the source itself.
 * Otherwise "_s" goes before the first ".jpg" of the file name, and the single command lower-cases
 * the file name first.
 */
#include "output_naming.h"

#include "file_io.h"

namespace ambrell {
namespace {

constexpr char kSuffix[] = "_s";

// This is the index just after the last separator, found by scanning from the end; it is 0 when
// there is none, so the whole path is the name.
size_t FileNameStart(const std::string& path) {
  for (size_t at = path.size(); at > 0; --at)
    if (IsFolderSeparator(path[at - 1])) return at;
  return 0;
}

}  // namespace

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string SuffixedPath(const std::string& path) {
  const size_t nameStart = FileNameStart(path);
  // The lower-cased copy is only searched, and LowerAscii keeps lengths, so the insert keeps the
  // original case: "dir/A.JPG" gives nameStart 4, extension 1, and "dir/A_s.JPG".
  const size_t extension = LowerAscii(path.substr(nameStart)).find(".jpg");
  if (extension == std::string::npos) return path;
  std::string suffixed = path;
  suffixed.insert(nameStart + extension, kSuffix);
  return suffixed;
}

PathPair OutputPathSingle(const std::string& selectedFilePath, NamingMode naming) {
  if (naming == NamingMode::Overwrite) return {selectedFilePath, selectedFilePath};
  const size_t nameStart = FileNameStart(selectedFilePath);
  // Only the output comes from the lowered name; the source stays as selected.
  const std::string lowered = selectedFilePath.substr(0, nameStart) + LowerAscii(selectedFilePath.substr(nameStart));
  return {selectedFilePath, SuffixedPath(lowered)};
}

PathPair OutputPathBatch(const std::string& folderPath, const std::string& fileName, NamingMode naming) {
  const std::string source = folderPath + kFolderSeparator + fileName;
  return {source, naming == NamingMode::Overwrite ? source : SuffixedPath(source)};
}

}  // namespace ambrell
