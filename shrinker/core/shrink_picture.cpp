#include "shrink_picture.h"

#include <algorithm>
#include <cstring>

#include "encoding_thread.h"
#include "file_io.h"
#include "jpeg_decoder.h"
#include "jpeg_encoder.h"
#include "sampling_plan.h"

namespace ambrell {
namespace {

// Decodes every stored row and hands each target line the plan asks for to `putLine`.
template <class PutLine>
void DecodeSampled(JpegDecoder& decoder, const SamplingPlan& plan, PutLine putLine,
                   const std::function<void()>& afterStart = {}) {
  const PictureSize stored = decoder.storedSize();
  // One spare byte after each buffer lets a pixel move as one four-byte word.
  std::vector<uint8_t> row(size_t(stored.width) * 3 + 1);
  std::vector<uint8_t> line(plan.storedColumnOfPixel.size() * 3 + 1);
  std::vector<uint32_t> offsets;
  for (const int32_t column : plan.storedColumnOfPixel) offsets.push_back(3 * uint32_t(column));
  decoder.Start();
  if (afterStart) afterStart();
  for (int32_t y = 0; y < stored.height; ++y) {
    const int32_t target = plan.lineOfStoredRow[y];
    decoder.ReadRow(target < 0 ? nullptr : row.data());
    if (target < 0) continue;
    uint8_t* pixel = line.data();
    for (const uint32_t offset : offsets) {
      std::memcpy(pixel, &row[offset], 4);
      pixel += 3;
    }
    putLine(target, line.data());
  }
  decoder.Finish();
}

void PutLineInto(Bitmap24& bitmap, const SamplingPlan& plan, int32_t target, const uint8_t* line) {
  if (!plan.linesAreColumns) {
    std::copy(line, line + bitmap.stride(), bitmap.Row(target));
    return;
  }
  for (int32_t y = 0; y < bitmap.height; ++y) std::copy(line + 3 * y, line + 3 * y + 3, bitmap.Row(y) + 3 * target);
}

Bitmap24 DecodeInto(JpegDecoder& decoder, const SamplingPlan& plan, PictureSize target) {
  Bitmap24 bitmap(target);
  DecodeSampled(decoder, plan, [&](int32_t line, const uint8_t* pixels) { PutLineInto(bitmap, plan, line, pixels); });
  return bitmap;
}

// Shrinks into what `openOutput` gives once the picture is known to be shrunk: a file, or
// nullptr for memory. The encoded bytes (none when they went into a file), or nothing when
// the picture is refused.
std::optional<std::vector<uint8_t>> Shrink(std::vector<uint8_t> source, const ShrinkSettings& settings,
                                           const std::function<OutputFile*()>& openOutput) {
  if (source.empty()) return std::nullopt;
  JpegDecoder decoder(source);
  decoder.ReadHeader();
  const std::optional<PictureSize> target = PlanShrink(decoder.orientation().Upright(decoder.storedSize()), settings);
  if (!target) return std::nullopt;

  OutputFile* const file = openOutput();
  const SamplingPlan plan = PlanSampling(decoder.storedSize(), decoder.orientation(), *target);
  if (plan.linesInStoredOrder) {
    EncodingThread encoder(*target, file);
    const auto releaseSource = [&] {
      if (decoder.HoldsAllInput()) std::vector<uint8_t>().swap(source);
    };
    DecodeSampled(
        decoder, plan, [&](int32_t, const uint8_t* pixels) { encoder.Put(pixels); }, releaseSource);
    return encoder.Finish();
  }
  const Bitmap24 bitmap = DecodeInto(decoder, plan, *target);
  JpegEncoder encoder(*target, file);
  for (int32_t y = 0; y < bitmap.height; ++y) encoder.WriteRow(bitmap.Row(y));
  return encoder.Finish();
}

}  // namespace

std::optional<std::vector<uint8_t>> ShrinkJpeg(std::vector<uint8_t> source, const ShrinkSettings& settings) {
  return Shrink(std::move(source), settings, [] { return nullptr; });
}

std::optional<OutputFile> ShrinkJpegToFile(std::vector<uint8_t> source, const ShrinkSettings& settings,
                                           const std::string& outputPath) {
  std::optional<OutputFile> output;
  if (!Shrink(std::move(source), settings, [&] { return &output.emplace(outputPath); })) return std::nullopt;
  return output;
}

void CommitShrunk(const PathPair& paths, std::optional<OutputFile>& shrunk, ProcessingLog& log) {
  if (!shrunk) {
    log.Append(RefusedLine(paths.source));
    return;
  }
  shrunk->Commit();
  log.Append(WrittenLine(paths.output));
}

void ShrinkPicture(const std::string& sourcePath, const std::string& outputPath, const ShrinkSettings& settings,
                   ProcessingLog& log) {
  std::optional<OutputFile> shrunk = ShrinkJpegToFile(ReadWholeFile(sourcePath), settings, outputPath);
  CommitShrunk({sourcePath, outputPath}, shrunk, log);
}

Bitmap24 DecodeUpright(std::span<const uint8_t> source) {
  return DecodeUpright(source, [](PictureSize upright) { return upright; });
}

Bitmap24 DecodeUpright(std::span<const uint8_t> source, const std::function<PictureSize(PictureSize)>& chooseSize) {
  if (source.empty()) return {};
  JpegDecoder decoder(source);
  decoder.ReadHeader();
  const PictureSize size = chooseSize(decoder.orientation().Upright(decoder.storedSize()));
  return DecodeInto(decoder, PlanSampling(decoder.storedSize(), decoder.orientation(), size), size);
}

}  // namespace ambrell
