#include "picture_rows.h"

#include <atomic>
#include <thread>
#include <vector>

#include "band_plan.h"
#include "row_converter.h"
#include "row_ring.h"

namespace ambrell {
namespace {

// Rows a decoding thread may be ahead of the caller.
constexpr size_t kRowsAhead = 64;

class SequentialRows : public PictureRows {
 public:
  SequentialRows(std::unique_ptr<JpegDecoder> decoder, size_t mostMemory)
      : decoder_(std::move(decoder)), converter_(decoder_->grey(), decoder_->storedSize().width) {
    decoder_->Start(mostMemory);
    if (decoder_->grey()) samples_.resize(size_t(decoder_->storedSize().width));
  }
  void ReadRow(uint8_t* rgb) override {
    if (!decoder_->grey()) return decoder_->ReadRow(rgb);
    decoder_->ReadRow(samples_.data());
    converter_.Convert(samples_.data(), decoder_->FlatFromHere(), rgb);
  }
  void Finish() override { decoder_->Finish(); }

 private:
  std::unique_ptr<JpegDecoder> decoder_;
  RowConverter converter_;
  std::vector<uint8_t> samples_;
};

// A grey picture: decoded on a thread of its own, dithered on the caller's. Once its rows
// are known to be flat for good, the thread stops, and the caller goes on with that row.
class ThreadedRows : public PictureRows {
 public:
  ThreadedRows(std::unique_ptr<JpegDecoder> decoder, size_t mostMemory)
      : decoder_(std::move(decoder)),
        width_(size_t(decoder_->storedSize().width)),
        height_(size_t(decoder_->storedSize().height)),
        converter_(true, width_),
        ring_(width_, kRowsAhead) {
    decoder_->Start(mostMemory);
    thread_ = std::jthread([this] { Decode(); });
  }
  ~ThreadedRows() override { ring_.Abandon(); }

  void ReadRow(uint8_t* rgb) override {
    if (flatRow_.empty()) {
      bool flat = false;
      const uint8_t* samples = ring_.Take(row_, flat);
      if (flat) flatRow_.assign(samples, samples + width_);
      converter_.Convert(samples, flat, rgb);
    } else {
      converter_.Convert(flatRow_.data(), true, rgb);
    }
    ++row_;
  }
  void Finish() override {
    thread_.join();
    decoder_->Finish();
  }

 private:
  void Decode() {
    try {
      for (size_t y = 0; y < height_; ++y) {
        uint8_t* slot = ring_.Slot(y);
        if (!slot) return;
        decoder_->ReadRow(slot);
        ring_.Publish(y, decoder_->FlatFromHere());
        if (decoder_->FlatFromHere()) return;
      }
    } catch (...) {
      ring_.Fail(std::current_exception());
    }
  }

  std::unique_ptr<JpegDecoder> decoder_;
  const size_t width_, height_;
  RowConverter converter_;
  RowRing ring_;
  size_t row_ = 0;
  std::vector<uint8_t> flatRow_;
  std::jthread thread_;
};

// Bands of a picture with restart markers, each decoded by a decoder of its own on one of
// several threads, the rows put together in order on the caller's thread.
class BandRows : public PictureRows {
 public:
  BandRows(const PictureSource& source, BandPlan plan, const JpegDecoder& header, size_t mostMemory, unsigned decoders,
           std::vector<bool> needed)
      : source_(source),
        plan_(std::move(plan)),
        width_(size_t(header.storedSize().width)),
        height_(uint32_t(header.storedSize().height)),
        bytesPerPixel_(header.bytesPerPixel()),
        mostMemory_(mostMemory),
        converter_(header.grey(), width_),
        needed_(header.grey() ? std::vector<bool>(height_, true) : std::move(needed)),
        ring_(width_ * bytesPerPixel_, size_t(decoders) * plan_.imcuRowsPerBand * plan_.imcuRowHeight + 1) {
    for (unsigned i = 0; i < decoders; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~BandRows() override {
    ring_.Abandon();
    workers_.clear();
  }

  void ReadRow(uint8_t* rgb) override {
    bool flat = false;
    const uint8_t* samples = ring_.Take(row_, flat);
    if (needed_[row_++]) converter_.Convert(samples, false, rgb);
  }
  void Finish() override {}

 private:
  void Work() {
    try {
      for (size_t band; (band = next_++) < plan_.bands();)
        if (!DecodeBand(band)) return;
    } catch (...) {
      ring_.Fail(std::current_exception());
    }
  }

  // Decodes the band's rows into the ring, its rows of context before them passed over.
  bool DecodeBand(size_t band) {
    uint32_t row = 0;
    const std::unique_ptr<JpegDecoder> decoder = BandDecoder(plan_, source_, band, height_, row);
    decoder->Start(mostMemory_);
    const uint32_t bandRows = plan_.imcuRowsPerBand * plan_.imcuRowHeight;
    const uint32_t start = uint32_t(band) * bandRows, end = std::min(height_, start + bandRows);
    for (; row < start; ++row) decoder->ReadRow(nullptr);
    // A row not needed is passed over, its slot left untouched.
    for (; row < end; ++row) {
      uint8_t* slot = ring_.Slot(row);
      if (!slot) return false;
      decoder->ReadRow(needed_[row] ? slot : nullptr);
      ring_.Publish(row, false);
    }
    return true;
  }

  const PictureSource& source_;
  const BandPlan plan_;
  const size_t width_;
  const uint32_t height_;
  const size_t bytesPerPixel_;
  const size_t mostMemory_;
  RowConverter converter_;
  const std::vector<bool> needed_;
  RowRing ring_;
  size_t row_ = 0;
  std::atomic<size_t> next_ = 0;
  std::vector<std::jthread> workers_;
};

}  // namespace

std::unique_ptr<PictureRows> StartRows(const PictureSource& source, std::unique_ptr<JpegDecoder> decoder,
                                       size_t mostMemory, RowsWanted wanted) {
  if (wanted.bands)
    if (std::optional<BandPlan> plan = PlanBands(*decoder, source, wanted.decoders))
      return std::make_unique<BandRows>(source, std::move(*plan), *decoder, mostMemory, wanted.decoders,
                                        std::move(wanted.needed));
  if (wanted.decoders >= 2 && decoder->grey()) return std::make_unique<ThreadedRows>(std::move(decoder), mostMemory);
  return std::make_unique<SequentialRows>(std::move(decoder), mostMemory);
}

}  // namespace ambrell
