#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bitmap.h"
#include "file_io.h"
#include "output_naming.h"
#include "processing_log.h"
#include "shrink_settings.h"

namespace ambrell {

// Shrinks one JPEG picture held in memory: the encoded reduced copy, or nothing when the
// size rules refuse the picture (an empty file counts as 0 by 0 pixels and is refused).
// Throws JpegError for a picture that cannot be decoded. The source is let go as soon as
// the decoder holds all of it (a progressive picture), to keep the peak memory down.
std::optional<std::vector<uint8_t>> ShrinkJpeg(std::vector<uint8_t> source, const ShrinkSettings& settings);

// The same, the encoded picture going straight into an OutputFile for `outputPath`, made
// only once the picture is known to be shrunk: that file, not yet committed, or nothing
// when the picture is refused.
std::optional<OutputFile> ShrinkJpegToFile(std::vector<uint8_t> source, const ShrinkSettings& settings,
                                           const std::string& outputPath);

// Puts a shrunk picture in place of `paths.output` and logs it, or logs the refusal of
// `paths.source`.
void CommitShrunk(const PathPair& paths, std::optional<OutputFile>& shrunk, ProcessingLog& log);

// Reads the source, shrinks it, replaces the output and appends the log line.
void ShrinkPicture(const std::string& sourcePath, const std::string& outputPath, const ShrinkSettings& settings,
                   ProcessingLog& log);

// The whole picture decoded and turned upright, for showing it; 0 by 0 for an empty file.
Bitmap24 DecodeUpright(std::span<const uint8_t> source);

// The same, point-sampled while decoding to the size that `chooseSize` picks from the
// upright size (never larger than it): the picture at full size is never held in memory.
Bitmap24 DecodeUpright(std::span<const uint8_t> source, const std::function<PictureSize(PictureSize)>& chooseSize);

}  // namespace ambrell
