#include "shrink_picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "abandoned.h"
#include "encoding_thread.h"
#include "jpeg_decoder.h"
#include "jpeg_encoder.h"
#include "picture_error.h"
#include "picture_rows.h"
#include "picture_source.h"
#include "sampling_plan.h"

namespace ambrell {
namespace {

// What libjpeg allocates besides whole-image buffers: its row buffers and tables.
constexpr size_t kLibjpegRoom = 64 << 20;
// A copy this much smaller than its picture costs little to encode, so that the cores are
// better spent decoding the picture in bands; a larger one keeps a core encoding while
// the picture is decoded in one piece.
constexpr size_t kStoredPixelsPerTargetPixelForBands = 8;

// Decodes every stored row and hands each target line the plan asks for to `putLine`;
// `bands`: whether decoding in bands is worth the cores it takes (RowsWanted).
template <class PutLine>
void DecodeSampled(const PictureSource& source, std::unique_ptr<JpegDecoder> decoder, const SamplingPlan& plan,
                   size_t mostMemory, unsigned decoders, bool bands, std::stop_token stop, PutLine putLine) {
  const PictureSize stored = decoder->storedSize();
  // One spare byte after each buffer lets a pixel move as one four-byte word.
  std::vector<uint8_t> row(size_t(stored.width) * 3 + 1);
  std::vector<uint8_t> line(plan.storedColumnOfPixel.size() * 3 + 1);
  std::vector<uint32_t> offsets;
  for (const int32_t column : plan.storedColumnOfPixel) offsets.push_back(3 * uint32_t(column));
  RowsWanted wanted{std::vector<bool>(size_t(stored.height)), decoders, bands};
  for (int32_t y = 0; y < stored.height; ++y) wanted.needed[y] = plan.lineOfStoredRow[y] >= 0;
  const std::unique_ptr<PictureRows> rows = StartRows(source, std::move(decoder), mostMemory, std::move(wanted));
  for (int32_t y = 0; y < stored.height; ++y) {
    if (stop.stop_requested()) throw Abandoned();
    const int32_t target = plan.lineOfStoredRow[y];
    rows->ReadRow(target < 0 ? nullptr : row.data());
    if (target < 0) continue;
    uint8_t* pixel = line.data();
    for (const uint32_t offset : offsets) {
      std::memcpy(pixel, &row[offset], 4);
      pixel += 3;
    }
    putLine(target, line.data());
  }
  rows->Finish();
}

// Target rows `first` onwards, as many as `band` holds, from the lines that cross them.
void PutLineIntoBand(Bitmap24& band, int32_t first, const SamplingPlan& plan, int32_t line, const uint8_t* pixels) {
  if (plan.linesAreColumns) {
    for (int32_t y = 0; y < band.height; ++y) std::memcpy(band.Row(y) + 3 * line, pixels + 3 * (first + y), 3);
  } else if (line >= first && line < first + band.height) {
    std::memcpy(band.Row(line - first), pixels, band.stride());
  }
}

// How many target rows one pass may gather within the budget, beside the coefficients.
int32_t RowsPerPass(PictureSize target, size_t coefficients, size_t budget) {
  const size_t rowBytes = size_t(target.width) * 3;
  if (coefficients + rowBytes * size_t(target.height) <= budget) return target.height;
  if (coefficients + rowBytes > budget) throw NotEnoughMemory(coefficients + rowBytes, budget);
  return int32_t((budget - coefficients) / rowBytes);
}

// Shrinks into what `openOutput` gives once the picture is known to be shrunk: a file, or
// nullptr for memory. The encoded bytes (none when they went into a file), or nothing when
// the picture is refused.
std::optional<std::vector<uint8_t>> Shrink(const PictureSource& source, const ShrinkSettings& settings,
                                           const std::function<OutputFile*()>& openOutput, MemoryBudget& budget,
                                           std::stop_token stop, unsigned decoders) {
  if (source.empty()) return std::nullopt;
  std::unique_ptr<JpegDecoder> decoder = source.ReadHeader();
  const std::optional<PictureSize> target = PlanShrink(decoder->orientation().Upright(decoder->storedSize()), settings);
  if (!target) return std::nullopt;
  const SamplingPlan plan = PlanSampling(decoder->storedSize(), decoder->orientation(), *target);
  const size_t coefficients = decoder->WholeImageBytes();
  const bool bands = uint64_t(target->width) * uint64_t(target->height) * kStoredPixelsPerTargetPixelForBands <=
                     uint64_t(decoder->storedSize().width) * uint64_t(decoder->storedSize().height);

  if (plan.linesInStoredOrder) {
    const MemoryBudget::Share share = budget.Take(coefficients, stop);
    EncodingThread encoder(*target, openOutput());
    DecodeSampled(source, std::move(decoder), plan, share.bytes() + kLibjpegRoom, decoders, bands, stop,
                  [&](int32_t, const uint8_t* pixels) { encoder.Put(pixels); });
    return encoder.Finish();
  }
  // The target rows come in another order than the stored rows: they are gathered in
  // bands, one decoding pass each, as many rows at a time as the budget holds.
  const int32_t rowsPerPass = RowsPerPass(*target, coefficients, budget.bytes());
  const MemoryBudget::Share share = budget.Take(coefficients + size_t(target->width) * 3 * size_t(rowsPerPass), stop);
  JpegEncoder encoder(*target, openOutput());
  for (int32_t first = 0; first < target->height; first += rowsPerPass) {
    if (first > 0) decoder = source.ReadHeader();
    Bitmap24 band({target->width, std::min(rowsPerPass, target->height - first)});
    DecodeSampled(source, std::move(decoder), plan, share.bytes() + kLibjpegRoom, decoders, bands, stop,
                  [&](int32_t line, const uint8_t* pixels) { PutLineIntoBand(band, first, plan, line, pixels); });
    for (int32_t y = 0; y < band.height; ++y) encoder.WriteRow(band.Row(y));
  }
  return encoder.Finish();
}

Bitmap24 Decode(const PictureSource& source, const std::function<PictureSize(PictureSize)>& chooseSize,
                unsigned decoders) {
  if (source.empty()) return {};
  std::unique_ptr<JpegDecoder> decoder = source.ReadHeader();
  const PictureSize size = chooseSize(decoder->orientation().Upright(decoder->storedSize()));
  const SamplingPlan plan = PlanSampling(decoder->storedSize(), decoder->orientation(), size);
  MemoryBudget budget(DefaultMemoryBudget());
  const MemoryBudget::Share share =
      budget.Take(decoder->WholeImageBytes() + size_t(size.width) * 3 * size_t(size.height));
  Bitmap24 bitmap(size);
  DecodeSampled(source, std::move(decoder), plan, share.bytes() + kLibjpegRoom, decoders, true, {},
                [&](int32_t line, const uint8_t* pixels) { PutLineIntoBand(bitmap, 0, plan, line, pixels); });
  return bitmap;
}

// Runs `work` on the picture in the file at `path`; its own failures name the picture.
template <class Work>
auto ForFile(const std::string& path, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const PictureError& error) {
    throw std::runtime_error(error.ForFile(path));
  } catch (const std::bad_alloc&) {
    throw std::runtime_error(OutOfMemory().ForFile(path));
  }
}

}  // namespace

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

std::optional<std::vector<uint8_t>> ShrinkJpeg(std::span<const uint8_t> source, const ShrinkSettings& settings,
                                               unsigned decoders) {
  MemoryBudget budget(DefaultMemoryBudget());
  return Shrink(
      PictureSource(source), settings, [] { return nullptr; }, budget, {}, decoders);
}

std::optional<OutputFile> ShrinkFile(const std::string& sourcePath, const ShrinkSettings& settings,
                                     const std::string& outputPath, MemoryBudget& budget, std::stop_token stop,
                                     unsigned decoders) {
  return ForFile(sourcePath, [&] {
    const SourceFile file(sourcePath);
    std::optional<OutputFile> output;
    if (!Shrink(
            PictureSource(file), settings, [&] { return &output.emplace(outputPath); }, budget, stop, decoders))
      return std::optional<OutputFile>();
    return output;
  });
}

bool WouldShrink(const std::string& sourcePath, const ShrinkSettings& settings) {
  return ForFile(sourcePath, [&] {
    const SourceFile file(sourcePath);
    const PictureSource source(file);
    if (source.empty()) return false;
    const std::unique_ptr<JpegDecoder> decoder = source.ReadHeader();
    return PlanShrink(decoder->orientation().Upright(decoder->storedSize()), settings).has_value();
  });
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
  MemoryBudget budget(DefaultMemoryBudget());
  std::optional<OutputFile> shrunk = ShrinkFile(sourcePath, settings, outputPath, budget);
  CommitShrunk({sourcePath, outputPath}, shrunk, log);
}

Bitmap24 DecodeUpright(std::span<const uint8_t> source, unsigned decoders) {
  return DecodeUpright(
      source, [](PictureSize upright) { return upright; }, decoders);
}

Bitmap24 DecodeUpright(std::span<const uint8_t> source, const std::function<PictureSize(PictureSize)>& chooseSize,
                       unsigned decoders) {
  return Decode(PictureSource(source), chooseSize, decoders);
}

Bitmap24 DecodeFileUpright(const std::string& path, const std::function<PictureSize(PictureSize)>& chooseSize) {
  return ForFile(path, [&] {
    const SourceFile file(path);
    return Decode(PictureSource(file), chooseSize, Cores());
  });
}

}  // namespace ambrell
