// What a picture file asks of its decoder, read from its bytes: its format
// among the five, and the work its coding adds to one pass over its pixels.
#include <gtest/gtest.h>

#include <string>

#include "bench/PictureForms.h"
#include "render/PictureCost.h"

namespace {

using qm::PictureDecodeCost;
using qm::TPictureFormat;
using benchpic::Bytes;

Bytes Of(std::initializer_list<uint8_t> b) { return Bytes(b); }

TEST(PictureCost, OnlyTheFiveFormatsAreKnownByTheirFirstBytes) {
  struct Case {
    const char* what;
    Bytes bytes;
    TPictureFormat want;
  };
  const Case cases[] = {
      {"PNG", Of({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), TPictureFormat::Png},
      {"JPEG", Of({0xFF, 0xD8, 0xFF, 0xE0}), TPictureFormat::Jpeg},
      {"GIF87a", Of({'G', 'I', 'F', '8', '7', 'a'}), TPictureFormat::Gif},
      {"GIF89a", Of({'G', 'I', 'F', '8', '9', 'a'}), TPictureFormat::Gif},
      {"TIFF II", Of({'I', 'I', 42, 0}), TPictureFormat::Tiff},
      {"TIFF MM", Of({'M', 'M', 0, 42}), TPictureFormat::Tiff},
      {"BMP", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0}, TPictureFormat::Bmp},
      {"ICO", benchpic::Ico(Of({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})), TPictureFormat::Unknown},
      {"CUR", Of({0, 0, 2, 0, 1, 0}), TPictureFormat::Unknown},
      {"WebP", Of({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}), TPictureFormat::Unknown},
      {"XPM", Of({'/', '*', ' ', 'X', 'P', 'M', ' ', '*', '/'}), TPictureFormat::Unknown},
      {"PBM", Of({'P', '1', '\n', '1', ' ', '1', '\n', '0'}), TPictureFormat::Unknown},
      {"BigTIFF", Of({'I', 'I', 43, 0}), TPictureFormat::Unknown},
      {"a JPEG's first two bytes", Of({0xFF, 0xD8}), TPictureFormat::Unknown},
      {"BMP header cut short", Of({'B', 'M', 0, 0}), TPictureFormat::Unknown},
      {"nothing", Bytes{}, TPictureFormat::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::PictureFormatOf(c.bytes), c.want) << c.what;
}

constexpr int kSide = 8192;
constexpr double kBlocks = double(kSide / 8) * (kSide / 8);

// Each scan costs the blocks it covers, by its coding; the frame's
// coefficients are memory when it is progressive.
TEST(PictureCost, JpegScansCostTheirBlocks) {
  struct Case {
    const char* what;
    Bytes bytes;
    double extraPx, extraBytes;
  };
  const Case cases[] = {
      {"sequential, one scan", benchpic::Jpeg(kSide, kSide, {{0, 63, 0, 0}}), 0, 0},
      {"progressive, DC and one AC scan", benchpic::Jpeg(kSide, kSide, benchpic::Refinements(0)),
       2 * kBlocks * qm::kJpegHuffmanBlockPx, kBlocks * qm::kJpegCoefficientBytes},
      {"progressive, a hundred refinements", benchpic::Jpeg(kSide, kSide, benchpic::Refinements(100)),
       102 * kBlocks * qm::kJpegHuffmanBlockPx, kBlocks * qm::kJpegCoefficientBytes},
      {"arithmetic, forty empty scans", benchpic::Jpeg(kSide, kSide, benchpic::Refinements(38), true),
       40 * kBlocks * qm::kJpegArithmeticBlockPx, kBlocks * qm::kJpegCoefficientBytes},
      {"colour 4:4:4, every coefficient's bits once, one at a time",
       benchpic::Jpeg(kSide, kSide, benchpic::LegalScript(3), false, 3),
       (3 + 3 * 63 * 11) * kBlocks * qm::kJpegHuffmanBlockPx, 3 * kBlocks * qm::kJpegCoefficientBytes},
      {"a block short of 8 on each side", benchpic::Jpeg(9, 9, benchpic::Refinements(0)),
       2 * 4 * qm::kJpegHuffmanBlockPx, 4 * qm::kJpegCoefficientBytes},
  };
  for (const Case& c : cases) {
    const qm::TDecodeCost cost = PictureDecodeCost(c.bytes);
    EXPECT_TRUE(cost.readable) << c.what;
    EXPECT_DOUBLE_EQ(cost.extraPx, c.extraPx) << c.what;
    EXPECT_DOUBLE_EQ(cost.extraBytes, c.extraBytes) << c.what;
  }
}

// Interleaved scans cover each component's blocks of every MCU: a 4:2:0
// colour frame of 64 x 64 has 64 luma blocks and 16 of each chroma.
TEST(PictureCost, InterleavedScansCoverEachComponentsBlocks) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xC2, 0, 17, 8, 0, 64, 0, 64, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0};
  b.insert(b.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0, 3, 0, 0, 0, 0});        // DC of all three
  b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 2, 0, 1, 63, 0, 0xFF, 0xD9});     // AC of one chroma
  const qm::TDecodeCost cost = PictureDecodeCost(b);
  EXPECT_TRUE(cost.readable);
  EXPECT_DOUBLE_EQ(cost.extraPx, (96 + 16) * qm::kJpegHuffmanBlockPx);
  EXPECT_DOUBLE_EQ(cost.extraBytes, 96 * qm::kJpegCoefficientBytes);
}

// Markers that cannot be read to the end of the scans leave the picture
// unread, whatever it would cost.
TEST(PictureCost, JpegMarkersCutShortOrMissingAreUnreadable) {
  const Bytes whole = benchpic::Jpeg(64, 64, benchpic::Refinements(2));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"cut inside its quantisation table", Bytes(whole.begin(), whole.begin() + 20)},
      {"no frame", Of({0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0xFF, 0xD9})},
      {"a frame and no scan", Of({0xFF, 0xD8, 0xFF, 0xC2, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9})},
      {"height left to a later marker", Of({0xFF, 0xD8, 0xFF, 0xC2, 0, 11, 8, 0, 0, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xDA,
                                            0, 8, 1, 1, 0, 0, 0, 0, 0xFF, 0xD9})},
      {"a scan of a component the frame lacks", Of({0xFF, 0xD8, 0xFF, 0xC2, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF,
                                                    0xDA, 0, 8, 1, 7, 0, 0, 0, 0, 0xFF, 0xD9})},
      {"a segment longer than the file", Of({0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 1, 2, 3})},
  };
  for (const Case& c : cases) EXPECT_FALSE(PictureDecodeCost(c.bytes).readable) << c.what;
  EXPECT_TRUE(PictureDecodeCost(whole).readable);
}

// Every sample of every pixel is decoded, however few the picture keeps,
// at what its compression costs a byte, and each row of every strip;
// strips sharing one blob cost each time.
TEST(PictureCost, TiffSamplesCostByTheirCompression) {
  // 512 one-row strips, each with its decoder's set-up.
  const double px = 512.0 * 512, rows = 512 * (qm::kTiffRowNs + qm::kTiffOtherPieceNs);
  struct Case {
    const char* what;
    Bytes bytes;
    double extraPx;
  };
  const Case cases[] = {
      {"RGB, Deflate", benchpic::Tiff(512, 512, 3, false), (px * 3 * qm::kTiffDeflateByteNs + rows) / 20},
      {"256 samples, Deflate, shared strips", benchpic::Tiff(512, 512, 256, true),
       (px * 256 * qm::kTiffDeflateByteNs + rows) / 20},
      {"256 samples, LZMA", benchpic::Tiff(512, 512, 256, true, 34925),
       (px * 256 * qm::kTiffLzmaByteNs + rows + 512 * (qm::kTiffLzmaPieceNs - qm::kTiffOtherPieceNs)) / 20},
      {"256 samples, PixarLog", benchpic::Tiff(512, 512, 256, true, 32909),
       (px * 256 * qm::kTiffPixarLogByteNs + 512 * (qm::kTiffPixarLogRowNs + qm::kTiffOtherPieceNs)) / 20},
  };
  for (const Case& c : cases) {
    const qm::TDecodeCost cost = PictureDecodeCost(c.bytes);
    EXPECT_TRUE(cost.readable) << c.what;
    EXPECT_NEAR(cost.extraPx, c.extraPx, c.extraPx * 1e-9) << c.what;
  }
  Bytes cut = benchpic::Tiff(16, 16, 3, false);
  cut.resize(cut.size() - 20);  // into its first directory
  EXPECT_FALSE(PictureDecodeCost(cut).readable);
}

// A GIF's first frame costs the pixels its codes put out, not its size:
// codes that outrun a 64 x 64 frame cost what they would decode.
TEST(PictureCost, GifFrameCostsThePixelsItsCodesPutOut) {
  const qm::TDecodeCost plain = PictureDecodeCost(benchpic::Gif(64, 64, 64 * 64, true));
  EXPECT_TRUE(plain.readable);
  EXPECT_DOUBLE_EQ(plain.extraPx, 64 * 64 * qm::kGifOutputPx);
  // 4090 codes a table: strings of 1 to 4090 pixels.
  const qm::TDecodeCost outrun = PictureDecodeCost(benchpic::Gif(64, 64, 4090 * 3, false));
  EXPECT_TRUE(outrun.readable);
  EXPECT_DOUBLE_EQ(outrun.extraPx, 3 * (4090.0 * 4091 / 2) * qm::kGifOutputPx);
  Bytes noFrame = benchpic::Gif(4, 4, 16, true);
  noFrame.resize(19);
  noFrame.push_back(0x3B);
  EXPECT_FALSE(PictureDecodeCost(noFrame).readable);
}

}  // namespace
