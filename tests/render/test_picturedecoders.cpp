// The price of a picture against the decoders that read it: crafted files
// whose bytes a walker could read otherwise than the decoder, beside their
// ordinary twins. Each is priced as the decoder reads it or not decoded.
#include <gtest/gtest.h>

#include <zlib.h>

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>
#include <string>

#include "bench/PictureForms.h"
#include "CountingCodec.h"
#include "image_fixtures.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/PictureCost.h"
#include "render/QtImageCodec.h"
#include "render/RecordCanvas.h"
#include "render/WorkMeter.h"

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

// The PNG p with its image data followed, in the same stream, by a
// megabyte of zeros its reader would inflate after the last row.
Bytes PngWithMoreData(int w, int h) {
  Bytes rows(size_t(h) * (1 + size_t(w) * 3), 0);
  rows.resize(rows.size() + (1 << 20), 0);
  uLongf n = compressBound(uLong(rows.size()));
  Bytes packed(n);
  compress2(packed.data(), &n, rows.data(), uLong(rows.size()), 9);
  packed.resize(n);
  Bytes b = benchpic::Png(w, h, false);
  Bytes idat;
  for (int i = 3; i >= 0; --i) idat.push_back(uint8_t(packed.size() >> (8 * i)));
  idat.insert(idat.end(), {'I', 'D', 'A', 'T'});
  idat.insert(idat.end(), packed.begin(), packed.end());
  const uLong crc = crc32(0, idat.data() + 4, uInt(idat.size() - 4));
  for (int i = 3; i >= 0; --i) idat.push_back(uint8_t(crc >> (8 * i)));
  Bytes out(b.begin(), b.begin() + 33);
  out.insert(out.end(), idat.begin(), idat.end());
  out.insert(out.end(), b.end() - 12, b.end());  // IEND
  return out;
}

// Image data that inflates past the rows is not decoded: the reader would
// inflate all of it after the last row.
TEST(PictureDecoders, APngWhoseDataOutrunsItsRowsIsNotDecoded) {
  QImage deep(20, 9, QImage::Format_RGBA64);
  deep.fill(QColor(10, 200, 30, 128));
  QImage indexed(13, 7, QImage::Format_Indexed8);
  indexed.setColorTable({0xFF000000u, 0xFFFFFFFFu});
  indexed.fill(1);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case ordinary[] = {
      {"8-bit RGB", benchpic::Png(37, 11, false)},
      {"Adam7", benchpic::Png(37, 11, true)},
      {"Adam7, narrower than a pass", benchpic::Png(3, 2, true)},
      {"16-bit RGBA, Qt's encoder", qmtest::Encode(deep, "png")},
      {"two colours, Qt's encoder", qmtest::Encode(indexed, "png")},
      {"ARGB, Qt's encoder", qmtest::Encode(qmtest::QuadImage(64, 48), "png")},
  };
  for (const Case& c : ordinary) {
    EXPECT_TRUE(qm::PngDataEndsWithItsRows(c.bytes)) << c.what;
    EXPECT_TRUE(gCodec.Decode(c.bytes)) << c.what;
  }
  // That inflating is priced by the bytes the rows hold: 11 rows of a
  // filter byte and 37 RGB pixels; Adam7's passes of 5, 5, 10, 9, 19, 18
  // and 37 pixels over 2, 2, 1, 3, 3, 6 and 5 rows.
  EXPECT_DOUBLE_EQ(PictureDecodeCost(ordinary[0].bytes).extraPx, 11 * (1 + 37 * 3) * qm::kPngCheckBytePx);
  EXPECT_DOUBLE_EQ(PictureDecodeCost(ordinary[1].bytes).extraPx,
                   (2 * 16 + 2 * 16 + 1 * 31 + 3 * 28 + 3 * 58 + 6 * 55 + 5 * 112) * qm::kPngCheckBytePx);
  const Bytes more = PngWithMoreData(16, 16);
  EXPECT_FALSE(QtRead(more).isNull());  // the reader itself would read it
  EXPECT_FALSE(qm::PngDataEndsWithItsRows(more));
  EXPECT_FALSE(gCodec.Decode(more));
  int32_t w = 0, h = 0;
  int64_t bytes = 0;
  EXPECT_FALSE(gCodec.DecodedSize(more, w, h, bytes));
  // Cut short, it is the reader's to refuse.
  Bytes cut = benchpic::Png(37, 11, false);
  cut.resize(cut.size() - 20);
  EXPECT_TRUE(qm::PngDataEndsWithItsRows(cut));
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

// Through the drawing's picture path: the ordinary pictures are drawn as
// their pixels, the crafted ones as their frames, never decoded.
TEST(PictureDecoders, OrdinaryPicturesAreDrawnAndCraftedOnesFramed) {
  const Bytes progressive = benchpic::Jpeg(kSide, kSide, benchpic::Refinements(5));
  QImage quad = qmtest::QuadImage(kSide, kSide);
  quad.setText("Title", "a short text");
  struct Case {
    const char* name;
    Bytes bytes;
    bool drawn;
  };
  const Case cases[] = {
      {"baseline.jpg", qmtest::Encode(qmtest::QuadImage(kSide, kSide), "jpeg"), true},
      {"progressive.jpg", progressive, true},
      {"rgba.tif", qmtest::Encode(qmtest::QuadImage(kSide, kSide), "tiff"), true},
      {"text.png", qmtest::Encode(quad, "png"), true},
      {"plain.gif", benchpic::Gif(kSide, kSide, kSide * kSide, true), true},
      {"hidden.jpg", benchpic::JpegHidingScans(progressive, 0x00), false},
      {"twice.tif", benchpic::Tiff(kSide, kSide, 3, false, 8, nullptr, {{256, 4, 1, kSide}}), false},
  };
  qmtest::ScratchDir dir;
  qmtest::CountingCodec counting(gCodec);
  qm::SetImageCodec(&counting);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qmtest::WriteBytes(dir.path / c.name, c.bytes);
    qm::gViewMinX = qm::gViewMinY = 0;
    qm::gViewMaxX = qm::gViewMaxY = qm::gViewWidth = qm::gViewHeight = 1000;
    qm::gViewScale = 1;
    TRecordCanvas rc(1000, 1000);
    qm::TWorkMeterCanvas meter(rc);
    meter.Limit([] { return 1e12; }, 1e12, [] { return 2.5e9; }, 2.5e9);
    TGraph2 g(&meter);
    counting.decodes = 0;
    EXPECT_EQ(g.GLImage(10, 10, 500, 500, 0, dir.u16(c.name)), 0);
    EXPECT_EQ(rc.Ops("bitmap").size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(meter.Work().framed, c.drawn ? 0 : 1);
    EXPECT_EQ(counting.decodes, c.drawn ? 1 : 0);
  }
  qm::SetImageCodec(nullptr);
  qm::ResetUnitVal();
}

TEST(PictureDecoders, AnOrdinaryGifIsRead) {
  const Bytes gif = benchpic::Gif(kSide, kSide, kSide * kSide, true);
  EXPECT_TRUE(PictureDecodeCost(gif).readable);
  EXPECT_EQ(QtRead(gif).size(), QSize(kSide, kSide));
}

}  // namespace
