#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "bitmap.h"
#include "file_io.h"
#include "memory_budget.h"
#include "output_naming.h"
#include "processing_log.h"
#include "shrink_settings.h"

namespace ambrell {

// The cores of this machine: how many threads may decode one picture when nothing else runs.
unsigned Cores();

// Shrinks one JPEG picture held in memory: the encoded reduced copy, or nothing when the
// size rules refuse the picture (an empty file counts as 0 by 0 pixels and is refused).
// Throws JpegError for a picture libjpeg cannot decode and PictureError for one that is
// damaged beyond decoding or needs more memory than the default budget. At most
// `decoders` threads decode it; the bytes are the same for any number.
std::optional<std::vector<uint8_t>> ShrinkJpeg(std::span<const uint8_t> source, const ShrinkSettings& settings,
                                               unsigned decoders = Cores());

// The same from the file at `sourcePath`, the encoded picture going straight into an
// OutputFile for `outputPath`, made only once the picture is known to be shrunk: that
// file, not yet committed, or nothing when the picture is refused. Memory beyond streaming
// comes from `budget`; a turned picture that cannot be held whole within it is decoded
// several times, a band of rows each time. When `stop` is asked for, the work is given up
// with Abandoned. Errors name the picture.
std::optional<OutputFile> ShrinkFile(const std::string& sourcePath, const ShrinkSettings& settings,
                                     const std::string& outputPath, MemoryBudget& budget, std::stop_token stop = {},
                                     unsigned decoders = Cores());

// Whether the size rules would shrink the picture in the file at `sourcePath`: only its
// header is read. Errors name the picture.
bool WouldShrink(const std::string& sourcePath, const ShrinkSettings& settings);

// Puts a shrunk picture in place of `paths.output` and logs it, or logs the refusal of
// `paths.source`.
void CommitShrunk(const PathPair& paths, std::optional<OutputFile>& shrunk, ProcessingLog& log);

// Reads the source, shrinks it, replaces the output and appends the log line.
void ShrinkPicture(const std::string& sourcePath, const std::string& outputPath, const ShrinkSettings& settings,
                   ProcessingLog& log);

// The whole picture decoded and turned upright, for showing it; 0 by 0 for an empty file.
Bitmap24 DecodeUpright(std::span<const uint8_t> source, unsigned decoders = Cores());

// The same, point-sampled while decoding to the size that `chooseSize` picks from the
// upright size (never larger than it): the picture at full size is never held in memory.
Bitmap24 DecodeUpright(std::span<const uint8_t> source, const std::function<PictureSize(PictureSize)>& chooseSize,
                       unsigned decoders = Cores());
Bitmap24 DecodeFileUpright(const std::string& path, const std::function<PictureSize(PictureSize)>& chooseSize);

}  // namespace ambrell
