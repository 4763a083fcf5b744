/*
 * Builds the processing panel's two lines: a fixed prefix with the output path written, or with
 * the source path refused and the note that pictures can only shrink.
 */
#include "processing_log.h"

namespace ambrell {

std::string WrittenLine(const std::string& outputPath) { return "缩略图生成：" + outputPath; }

std::string RefusedLine(const std::string& sourcePath) { return "缩略图失败：" + sourcePath + "只能缩小！"; }

}  // namespace ambrell
