#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ambrell {

// The system's text for an errno value, in English whatever the user's locale.
std::string SystemErrorText(int errorNumber);

// The whole file; throws "Cannot open file "…". <reason>" when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Replaces the file at `path` with `bytes` as one step: the bytes go to a temporary file in
// the same folder, are flushed and then renamed over the path. A symbolic link is written
// through to its target and the replaced file keeps its permission bits. On failure the
// earlier file is untouched, no temporary file stays, and "Cannot create file "…". <reason>"
// is thrown.
void ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace ambrell
