// The price of a picture against the decoders that read it: crafted files
// whose bytes a walker could read otherwise than the decoder, beside their
// ordinary twins. Each is priced as the decoder reads it or not decoded.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>
#include <string>

#include "bench/PictureForms.h"
#include "image_fixtures.h"
#include "render/PictureCost.h"
#include "render/QtImageCodec.h"

#ifdef QM_TEST_LIBJPEG
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#endif

namespace {

using benchpic::Bytes;
using qm::PictureDecodeCost;
using qm::TDecodeCost;

TQtImageCodec gCodec;

QImage QtRead(const Bytes& b, QStringList* keys = nullptr) {
  QByteArray raw(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
  QBuffer buf(&raw);
  buf.open(QIODevice::ReadOnly);
  QImageReader r(&buf);
  QImage img = r.read();
  if (keys != nullptr) *keys = img.textKeys();
  return img;
}

#ifdef QM_TEST_LIBJPEG
struct JpegErr {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// The scans libjpeg reads of the file; -1 when it gives up on it.
int LibjpegScans(const Bytes& b) {
  jpeg_decompress_struct d{};
  JpegErr e{};
  d.err = jpeg_std_error(&e.mgr);
  e.mgr.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1); };
  e.mgr.output_message = [](j_common_ptr) {};
  if (setjmp(e.jump)) {
    jpeg_destroy_decompress(&d);
    return -1;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, b.data(), static_cast<unsigned long>(b.size()));
  jpeg_read_header(&d, TRUE);
  d.buffered_image = TRUE;
  jpeg_start_decompress(&d);
  int scans = 1;
  for (int guard = 0; guard < 1000000; ++guard) {
    const int r = jpeg_consume_input(&d);
    if (r == JPEG_REACHED_SOS) ++scans;
    if (r == JPEG_REACHED_EOI || r == JPEG_SUSPENDED) break;
  }
  jpeg_destroy_decompress(&d);
  return scans;
}
#endif

constexpr int kSide = 64;
constexpr double kBlocks = (kSide / 8) * (kSide / 8);

// The scans priced of a grey 64 x 64 picture (a colour one is priced one
// scan when sequential and of one scan).
double PricedScans(const TDecodeCost& c, bool sequential, bool arithmetic) {
  if (arithmetic) return c.extraPx / (kBlocks * qm::kJpegArithmeticBlockPx);
  return (sequential ? 1 : 0) + c.extraPx / (kBlocks * qm::kJpegHuffmanBlockPx);
}

// The first marker m's segment in j, from its length on.
size_t SegmentAt(const Bytes& j, uint8_t m) {
  for (size_t at = 2; at + 1 < j.size(); ++at)
    if (j[at] == 0xFF && j[at + 1] == m) return at + 2;
  return 0;
}

TEST(PictureDecoders, JpegScansArePricedAsLibjpegReadsThemOrTheFileIsNotRead) {
  const Bytes progressive = benchpic::Jpeg(kSide, kSide, benchpic::Refinements(5));
  // Two components, the second given the first's id.
  Bytes twiceInFrame = benchpic::Jpeg(kSide, kSide, benchpic::Refinements(3), false, 2);
  twiceInFrame[SegmentAt(twiceInFrame, 0xC2) + 2 + 6 + 3] = 1;
  // The DC of both at once, naming the first twice.
  Bytes twiceInScan = benchpic::Jpeg(kSide, kSide, benchpic::LegalScript(2), false, 2);
  twiceInScan[SegmentAt(twiceInScan, 0xDA) + 2 + 1 + 2] = 1;
  Bytes lossless = progressive;
  lossless[SegmentAt(lossless, 0xC2) - 1] = 0xC3;
  struct Case {
    const char* what;
    Bytes bytes;
    bool ordinary;  // drawn; else it may be refused
    bool sequential = false, arithmetic = false;
  };
  const Case cases[] = {
      {"baseline, Qt's encoder", qmtest::Encode(qmtest::QuadImage(kSide, kSide), "jpeg"), true, true},
      {"baseline, one scan", benchpic::Jpeg(kSide, kSide, {{0, 63, 0, 0}}), true, true},
      {"progressive, seven scans", progressive, true},
      {"progressive, arithmetic", benchpic::Jpeg(kSide, kSide, benchpic::Refinements(4), true), true, false, true},
      {"fill bytes before a table", benchpic::JpegWithBefore(progressive, 3, {0xFF, 0xFF, 0xFF}), true},
      {"fill bytes before the first scan", benchpic::JpegWithBefore(progressive, 5, {0xFF}), true},
      {"scans behind FF 00 where a marker is looked for", benchpic::JpegHidingScans(progressive, 0x00), false},
      {"scans behind a reserved marker a restart resynchronises past",
       benchpic::JpegHidingScans(progressive, 0x9D, true), false},
      {"scans behind a JPG extension marker", benchpic::JpegHidingScans(progressive, 0xF5), false},
      {"a stray byte between segments", benchpic::JpegWithBefore(progressive, 3, {0x00}), false},
      {"a second SOI", benchpic::JpegWithBefore(progressive, 3, {0xFF, 0xD8}), false},
      {"a component id given twice in the frame", twiceInFrame, false},
      {"a component named twice in a scan", twiceInScan, false},
      {"a lossless frame", lossless, false},
  };
  for (const Case& c : cases) {
    const TDecodeCost cost = PictureDecodeCost(c.bytes);
    if (c.ordinary) {
      EXPECT_TRUE(cost.readable) << c.what;
      EXPECT_FALSE(QtRead(c.bytes).isNull()) << c.what;
    }
#ifdef QM_TEST_LIBJPEG
    const int read = LibjpegScans(c.bytes);
    if (cost.readable) {
      EXPECT_GT(read, 0) << c.what;
      EXPECT_DOUBLE_EQ(PricedScans(cost, c.sequential, c.arithmetic), read) << c.what;
    }
#endif
  }
#ifdef QM_TEST_LIBJPEG
  // The hidden scans are really read: the fixtures hide what they claim.
  EXPECT_EQ(LibjpegScans(benchpic::JpegHidingScans(progressive, 0x00)), 7);
  EXPECT_EQ(LibjpegScans(benchpic::JpegHidingScans(progressive, 0x9D, true)), 7);
#endif
}

TEST(PictureDecoders, TiffTagsGivenTwiceOrOutOfOrderAndStripsOverlappingAreNotRead) {
  const Bytes strip = benchpic::Jpeg(kSide, 1, benchpic::Refinements(2));
  struct Case {
    const char* what;
    Bytes bytes;
    bool readable;
    bool drawn = false;
  };
  const Case cases[] = {
      {"RGB, Deflate", benchpic::Tiff(kSide, kSide, 3, false), true, true},
      {"RGBA, Qt's encoder", qmtest::Encode(qmtest::QuadImage(kSide, kSide), "tiff"), true, true},
      {"JPEG strips sharing one stream", benchpic::Tiff(kSide, kSide, 1, true, 7, &strip), true},
      {"width given twice", benchpic::Tiff(kSide, kSide, 3, false, 8, nullptr, {{256, 4, 1, 8192}}), false},
      {"1024 samples and LZMA before the directory's own",
       benchpic::Tiff(kSide, kSide, 3, false, 8, nullptr, {{259, 3, 1, 34925}, {277, 3, 1, 1024}}), false},
      {"JPEG first, then none", benchpic::Tiff(kSide, kSide, 3, false, 1, nullptr, {{259, 3, 1, 7}}), false},
      {"JPEG strips at one offset, each a byte shorter",
       benchpic::Tiff(kSide, kSide, 1, true, 7, &strip, {}, true), false},
  };
  for (const Case& c : cases) {
    const TDecodeCost cost = PictureDecodeCost(c.bytes);
    EXPECT_EQ(cost.readable, c.readable) << c.what;
    if (c.drawn) {
      EXPECT_EQ(QtRead(c.bytes).size(), QSize(kSide, kSide)) << c.what;
    }
  }
  // Shared strips are walked once and cost each time they are decoded.
  const TDecodeCost one = PictureDecodeCost(strip);
  const TDecodeCost shared = PictureDecodeCost(benchpic::Tiff(kSide, kSide, 1, true, 7, &strip));
  EXPECT_NEAR(shared.extraPx, kSide * one.extraPx + kSide * kSide * 0.3 / 20, 1e-6);
}

// The chunk types of a PNG, in order.
std::string PngChunks(const Bytes& b) {
  std::string out;
  for (size_t at = 8; at + 12 <= b.size();) {
    const size_t n = size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3];
    out.append(reinterpret_cast<const char*>(&b[at + 4]), 4).push_back(' ');
    at += 12 + n;
  }
  return out;
}

TEST(PictureDecoders, APngIsReadOfTheChunksThatMakeItsPixelsOnly) {
  const Bytes plain = benchpic::Png(16, 16, false);
  Bytes none;
  EXPECT_FALSE(qm::PngPixelChunks(plain, none));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(PictureDecodeCost(plain).extraBytes, 0);

  QImage quad = qmtest::QuadImage(16, 16);
  quad.setText("Title", "a short text");
  struct Case {
    const char* what;
    Bytes bytes;
    std::string kept;
  };
  const Case cases[] = {
      {"zTXt chunks of a megabyte each", benchpic::PngWithTexts(plain, 3, 1 << 20), "IHDR IDAT IEND "},
      {"a short tEXt, Qt's encoder", qmtest::Encode(quad, "png"), "IHDR pHYs IDAT IEND "},
  };
  for (const Case& c : cases) {
    Bytes read;
    ASSERT_TRUE(qm::PngPixelChunks(c.bytes, read)) << c.what;
    EXPECT_EQ(PngChunks(read), c.kept) << c.what;
    EXPECT_EQ(PictureDecodeCost(c.bytes).extraBytes, double(read.size())) << c.what;
    QStringList all, left;
    const QImage whole = QtRead(c.bytes, &all), pixels = QtRead(read, &left);
    EXPECT_FALSE(all.isEmpty()) << c.what;  // the texts were there to read
    EXPECT_TRUE(left.isEmpty()) << c.what;
    ASSERT_FALSE(pixels.isNull()) << c.what;
    EXPECT_EQ(pixels, whole) << c.what;
    // The codec decodes the same pixels.
    const std::shared_ptr<TBitmap> b = gCodec.Decode(c.bytes);
    ASSERT_TRUE(b) << c.what;
    EXPECT_EQ(b->Pixel(0, 0), whole.convertToFormat(QImage::Format_ARGB32).pixel(0, 0)) << c.what;
  }

  // A chunk cut short by the file's end stays for the reader to fail on.
  Bytes cut = benchpic::PngWithTexts(plain, 2, 1000);
  const size_t text = 12 + (size_t(cut[35]) << 8 | cut[36]);
  cut.resize(33 + text + 10);  // into the second text
  Bytes read;
  ASSERT_TRUE(qm::PngPixelChunks(cut, read));
  EXPECT_EQ(read.size(), 33 + 10u);
  EXPECT_TRUE(std::equal(read.begin() + 33, read.end(), cut.begin() + long(33 + text)));
  EXPECT_FALSE(gCodec.Decode(cut));
}

// The codec asks the reader nothing its header read did not give.
TEST(PictureDecoders, AJpegWhoseHeaderCannotBeReadIsRefusedByEveryCodecCall) {
  const Bytes j = benchpic::Jpeg(kSide, kSide, benchpic::Refinements(1));
  const Bytes cases[] = {
      {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'},
      Bytes(j.begin(), j.begin() + long(SegmentAt(j, 0xC2) + 4)),
  };
  for (const Bytes& b : cases) {
    int32_t w = 0, h = 0;
    int64_t bytes = 0;
    EXPECT_EQ(gCodec.DecodeShare(b), 1);
    EXPECT_FALSE(gCodec.ReadSize(b, w, h));
    EXPECT_FALSE(gCodec.Decode(b));
    EXPECT_FALSE(gCodec.DecodedSize(b, w, h, bytes));
  }
}

TEST(PictureDecoders, AnOrdinaryGifIsRead) {
  const Bytes gif = benchpic::Gif(kSide, kSide, kSide * kSide, true);
  EXPECT_TRUE(PictureDecodeCost(gif).readable);
  EXPECT_EQ(QtRead(gif).size(), QSize(kSide, kSide));
}

}  // namespace
