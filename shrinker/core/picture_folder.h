#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ambrell {

// Whether `path` names a folder (links followed).
bool IsFolder(const std::string& path);

// The pictures of a folder as the window's file list takes them: names ending in ".jpg"
// without regard to case, regular files only, hidden ones (dot-files; on Windows, hidden
// and system files) left out, in natural order, each as the folder's path, the separator
// and its name. Names that already carry the suffix (outputs of an earlier run) are left
// out too. With `recursive`, the pictures of the sub-folders follow, depth first in natural
// order, without following links to folders or entering hidden ones. Throws
// "Cannot open file "…". <reason>" for a folder that cannot be read.
std::vector<std::string> PicturesInFolder(const std::string& folder, bool recursive);

// Runs of digits by their value, everything else without regard to the case of A to Z.
bool NaturalLess(std::string_view a, std::string_view b);

// What the system lists of a folder, for PicturesInFolder.
struct FolderEntry {
  enum class Kind { File, Folder, Other };
  std::string name;
  Kind kind = Kind::Other;
  bool hidden = false;
};
std::vector<FolderEntry> ReadFolder(const std::string& folder);

}  // namespace ambrell
