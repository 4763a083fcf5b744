#pragma once

#include <string>

namespace ambrell {

enum class NamingMode {
  Overwrite,  // the output replaces the source
  Suffix,     // "_s" before ".jpg", in the source's folder
};

struct PathPair {
  std::string source;
  std::string output;
  bool operator==(const PathPair&) const = default;
};

// Lower-cases the letters A to Z only; every other byte stays as it is.
std::string LowerAscii(std::string text);

// Inserts "_s" before the first ".jpg" of the file name, found without regard to case.
// Folder names are never touched; a name without ".jpg" comes back unchanged.
std::string SuffixedPath(const std::string& path);

// The single command: the selected file is opened as listed, and its copy takes the
// lower-cased file name in the same folder.
PathPair OutputPathSingle(const std::string& selectedFilePath, NamingMode naming);

// The batch command: folder, the system's separator, name as listed; no case is changed.
PathPair OutputPathBatch(const std::string& folderPath, const std::string& fileName, NamingMode naming);

}  // namespace ambrell
