// The price of a picture against the decoders that read it: crafted files
// whose bytes a walker could read otherwise than the decoder, beside their
// ordinary twins. Each is priced as the decoder reads it or not decoded.
#include <gtest/gtest.h>

#include <zlib.h>

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>
#include <functional>
#include <string>

#include "bench/PictureForms.h"
#include "bench/TiffForms.h"
#include "CountingCodec.h"
#include "image_fixtures.h"
#include "core/UnitVal.h"
#include "render/GraUnit2.h"
#include "render/PictureCost.h"
#include "render/QtImageCodec.h"
#include "render/RecordCanvas.h"
#include "render/WorkMeter.h"

#include <fcntl.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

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

// What run wrote to standard error (the descriptor, where libpng's and
// libtiff's own handlers and Qt's messages write).
std::string StandardErrorOf(const std::function<void()>& run) {
  std::fflush(stderr);
  char name[] = "/tmp/qm-stderr-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "(no capture)";
  unlink(name);
  const int saved = dup(2);
  dup2(fd, 2);
  run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string out;
  char buf[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fd);
  return out;
}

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
    const int read = LibjpegScans(c.bytes);
    if (cost.readable) {
      EXPECT_GT(read, 0) << c.what;
      EXPECT_DOUBLE_EQ(PricedScans(cost, c.sequential, c.arithmetic), read) << c.what;
    }
  }
  // The hidden scans are really read: the fixtures hide what they claim.
  EXPECT_EQ(LibjpegScans(benchpic::JpegHidingScans(progressive, 0x00)), 7);
  EXPECT_EQ(LibjpegScans(benchpic::JpegHidingScans(progressive, 0x9D, true)), 7);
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
  EXPECT_NEAR(shared.extraPx,
              kSide * one.extraPx + kSide * (kSide * qm::kTiffJpegByteNs + qm::kTiffRowNs + qm::kTiffJpegPieceNs) / 20,
              1e-6);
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

// A picture file drawn through the drawing's picture path, 500 units
// square on a view of 1000, behind the work meter: what reached the
// canvas, and what reached standard error.
struct TDrawnPicture {
  size_t bitmaps = 0;
  double framed = 0;
  int decodes = 0;
  std::string err;
};

class TPictureDrawer {
 public:
  TPictureDrawer() : counting_(gCodec) { qm::SetImageCodec(&counting_); }
  ~TPictureDrawer() {
    qm::SetImageCodec(nullptr);
    qm::ResetUnitVal();
  }
  TDrawnPicture Draw(const char* name, const Bytes& bytes) {
    qmtest::WriteBytes(dir_.path / name, bytes);
    qm::gViewMinX = qm::gViewMinY = 0;
    qm::gViewMaxX = qm::gViewMaxY = qm::gViewWidth = qm::gViewHeight = 1000;
    qm::gViewScale = 1;
    TRecordCanvas rc(1000, 1000);
    qm::TWorkMeterCanvas meter(rc);
    meter.Limit([] { return 1e12; }, 1e12, [] { return 2.5e9; }, 2.5e9);
    TGraph2 g(&meter);
    counting_.decodes = 0;
    TDrawnPicture d;
    d.err = StandardErrorOf([&] { EXPECT_EQ(g.GLImage(10, 10, 500, 500, 0, dir_.u16(name)), 0); });
    d.bitmaps = rc.Ops("bitmap").size();
    d.framed = meter.Work().framed;
    d.decodes = counting_.decodes;
    return d;
  }

 private:
  qmtest::ScratchDir dir_;
  qmtest::CountingCodec counting_;
};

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
  TPictureDrawer drawer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDrawnPicture d = drawer.Draw(c.name, c.bytes);
    EXPECT_EQ(d.bitmaps, c.drawn ? 1u : 0u);
    EXPECT_EQ(d.framed, c.drawn ? 0 : 1);
    EXPECT_EQ(d.decodes, c.drawn ? 1 : 0);
  }
}

// What libtiff puts out decoding every tile or strip of the file, each
// whole, and their rows; false when a piece does not decode.
bool LibtiffDecodes(const Bytes& b, double& bytes, double& rows) {
  benchtiff::detail::Sink src{b};
  TIFF* t = benchtiff::detail::Open(src, "r");
  if (t == nullptr) return false;
  // LogLuv is decoded only into a data format asked for: the one its
  // samples declare puts out what they hold.
  uint16_t photometric = 0, bits = 0;
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  if (photometric == PHOTOMETRIC_LOGLUV || photometric == PHOTOMETRIC_LOGL)
    TIFFSetField(t, TIFFTAG_SGILOGDATAFMT,
                 bits == 32 ? SGILOGDATAFMT_FLOAT : bits == 16 ? SGILOGDATAFMT_16BIT : SGILOGDATAFMT_8BIT);
  const bool tiled = TIFFIsTiled(t) != 0;
  uint32_t height = 0, tileRows = 0, rps = 0;
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(t, TIFFTAG_TILELENGTH, &tileRows);
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rps);
  const uint32_t n = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
  std::vector<uint8_t> buf(size_t(tiled ? TIFFTileSize64(t) : TIFFStripSize64(t)));
  bytes = rows = 0;
  bool ok = true;
  for (uint32_t i = 0; ok && i < n; ++i) {
    const tmsize_t got = tiled ? TIFFReadEncodedTile(t, i, buf.data(), tmsize_t(buf.size()))
                               : TIFFReadEncodedStrip(t, i, buf.data(), tmsize_t(buf.size()));
    ok = got > 0;
    bytes += double(got);
    const uint32_t stripsDown = (height + std::min(rps, height) - 1) / std::min(rps, height);
    rows += tiled ? tileRows : std::min(rps, height - (i % stripsDown) * std::min(rps, height));
  }
  TIFFClose(t);
  return ok;
}

// The price counts what libtiff decodes, tile by tile or strip by strip,
// however far a tile reaches past the picture, in every compression.
TEST(PictureDecoders, TiffIsPricedByWhatLibtiffDecodesOfEveryTileWhole) {
  using benchtiff::Form;
  struct Case {
    const char* what;
    Form form;
    bool shared;  // every tile one blob, a tile written by libtiff
  };
  auto tiled = [](uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint16_t compression, uint16_t spp = 1,
                  uint16_t photometric = PHOTOMETRIC_MINISBLACK, uint16_t bits = 8) {
    Form f;
    f.w = w, f.h = h, f.tileW = tw, f.tileH = th, f.compression = compression, f.spp = spp;
    f.photometric = photometric, f.bits = bits;
    return f;
  };
  auto strips = [](uint32_t w, uint32_t h, uint32_t rows, uint16_t compression, uint16_t spp = 3) {
    Form f;
    f.w = w, f.h = h, f.rowsPerStrip = rows, f.compression = compression, f.spp = spp;
    f.photometric = spp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    return f;
  };
  Form planes = tiled(40, 24, 16, 2048, COMPRESSION_ADOBE_DEFLATE, 3, PHOTOMETRIC_RGB);
  planes.planar = PLANARCONFIG_SEPARATE;
  const Case cases[] = {
      {"RGB strips, Deflate", strips(70, 45, 16, COMPRESSION_ADOBE_DEFLATE), false},
      {"RGB strips taller than the picture, LZW", strips(70, 45, 4096, COMPRESSION_LZW), false},
      {"grey strips, uncompressed", strips(70, 45, 8, COMPRESSION_NONE, 1), false},
      {"100 x 60 in 64 x 64 tiles", tiled(100, 60, 64, 64, COMPRESSION_ADOBE_DEFLATE, 3, PHOTOMETRIC_RGB), false},
      {"tiles 16 x 4096 over 64 x 32, Deflate", tiled(64, 32, 16, 4096, COMPRESSION_ADOBE_DEFLATE), true},
      {"tiles 16 x 4096 over 64 x 32, LZMA", tiled(64, 32, 16, 4096, COMPRESSION_LZMA), true},
      // PixarLog decodes a tile of no more samples than the picture's.
      {"tiles 16 x 128 over 64 x 32, PixarLog", tiled(64, 32, 16, 128, COMPRESSION_PIXARLOG), true},
      {"tiles 16 x 4096 over 64 x 32, JPEG", tiled(64, 32, 16, 4096, COMPRESSION_JPEG), true},
      {"tiles 16 x 4096 over 64 x 32, LERC", tiled(64, 32, 16, 4096, COMPRESSION_LERC), true},
      {"tiles 16 x 4096 over 64 x 32, SGILog",
       tiled(64, 32, 16, 4096, COMPRESSION_SGILOG, 3, PHOTOMETRIC_LOGLUV, 32), true},
      {"tiles 4096 x 16 over 32 x 64, LZMA", tiled(32, 64, 4096, 16, COMPRESSION_LZMA), true},
      {"planes apart, tiles 16 x 2048, Deflate", planes, true},
      {"JPEG tiles 64 x 64, their ordinary twin", tiled(128, 64, 64, 64, COMPRESSION_JPEG), false},
      {"LZMA tiles 64 x 64, their ordinary twin", tiled(128, 64, 64, 64, COMPRESSION_LZMA), false},
      {"SGILog tiles 64 x 64, their ordinary twin",
       tiled(128, 64, 64, 64, COMPRESSION_SGILOG, 3, PHOTOMETRIC_LOGLUV, 32), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes b =
        c.shared ? benchtiff::SharedTiles(c.form, benchtiff::CodedTile(c.form)) : benchtiff::Written(c.form);
    ASSERT_FALSE(b.empty());
    double bytes = 0, rows = 0;
    ASSERT_TRUE(LibtiffDecodes(b, bytes, rows));
    qm::TTiffDecoding priced;
    ASSERT_TRUE(qm::TiffDecoding(b, priced));
    EXPECT_EQ(priced.bytes, bytes);
    EXPECT_EQ(priced.rows, rows);
    const TDecodeCost cost = PictureDecodeCost(b);
    EXPECT_TRUE(cost.readable);
    EXPECT_GE(cost.extraPx, bytes * qm::kTiffOtherByteNs / 20);
    EXPECT_GE(cost.extraBytes, priced.pieceBytes);
    // Decoded quietly; the ordinary ones drawn (Qt's reader refuses some
    // tiles larger than the whole picture of itself).
    std::shared_ptr<TBitmap> img;
    EXPECT_EQ(StandardErrorOf([&] { img = gCodec.Decode(b); }), "");
    if (!c.shared) {
      ASSERT_TRUE(img);
      EXPECT_EQ(img->Width(), int(c.form.w));
    }
  }
  // The tall tiles cost what their rows hold, not what the picture shows.
  const Form tall = tiled(64, 32, 16, 4096, COMPRESSION_LZMA);
  const TDecodeCost cost = PictureDecodeCost(benchtiff::SharedTiles(tall, benchtiff::CodedTile(tall)));
  EXPECT_DOUBLE_EQ(cost.extraPx,
                   (4 * 16 * 4096 * qm::kTiffLzmaByteNs + 4 * 4096 * qm::kTiffRowNs + 4 * qm::kTiffLzmaPieceNs) / 20);
  // A directory libtiff cannot read is not read: a tile count its offsets
  // do not hold.
  Bytes fewer = benchtiff::SharedTiles(tall, benchtiff::CodedTile(tall));
  for (size_t at = 8; at + 12 <= fewer.size(); at += 2)
    if (fewer[at] == 0x44 && fewer[at + 1] == 0x01 && fewer[at + 2] == 4) {  // TileOffsets, LONG
      fewer[at + 4] = 3;
      break;
    }
  EXPECT_FALSE(PictureDecodeCost(fewer).readable);
}

// Whether libpng itself reads the file's header and rows.
bool LibpngReads(const Bytes& b) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&img, b.data(), b.size()) == 0) return false;
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
  const bool ok = png_image_finish_read(&img, nullptr, px.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

// A PNG is read only of chunks that are whole, IHDR first: one cut short
// by the file's end before its pixels have come, or with another chunk
// first, is not handed to its reader at all, and nothing reaches standard
// error.
TEST(PictureDecoders, APngIsReadOfWholeChunksWithItsHeaderFirst) {
  const Bytes plain = benchpic::Png(16, 16, false);
  const Bytes signature(plain.begin(), plain.begin() + 8), ihdr(plain.begin() + 8, plain.begin() + 33),
      rest(plain.begin() + 33, plain.end());
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  Bytes cutData = plain;
  cutData.resize(33 + 8 + 5);  // into the image data
  const Bytes textFirst = benchpic::PngTextFirst(plain);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> refused = {
      {"the image data cut short", cutData},
      {"a text before IHDR", textFirst},
      {"no chunk at all", signature},
  };
  // Each declaring 2 GB, the file ending 40 bytes into it.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "iCCP"})
    refused.push_back({type, benchpic::PngCutInChunk(plain, type)});
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(qm::PngChunksWhole(c.bytes));
    EXPECT_FALSE(PictureDecodeCost(c.bytes).readable);
    int32_t w = 0, h = 0;
    int64_t bytes = 0;
    const std::string err = StandardErrorOf([&] {
      EXPECT_FALSE(gCodec.Decode(c.bytes));
      EXPECT_FALSE(gCodec.ReadSize(c.bytes, w, h));
      EXPECT_FALSE(gCodec.DecodedSize(c.bytes, w, h, bytes));
    });
    EXPECT_EQ(err, "");
  }
  // libpng itself refuses a header that is not first.
  EXPECT_FALSE(LibpngReads(textFirst));
  EXPECT_TRUE(LibpngReads(plain));

  // After the image data, a text cut short is left out: the copy ends
  // with an IEND, and is drawn as the file without it.
  Bytes textCut =
      cat({signature, ihdr, Bytes(rest.begin(), rest.end() - 12), benchpic::PngChunk("tEXt", Bytes(100, 'a'))});
  textCut.resize(textCut.size() - 60);
  Bytes read;
  ASSERT_TRUE(qm::PngChunksWhole(textCut));
  ASSERT_TRUE(qm::PngPixelChunks(textCut, read));
  EXPECT_EQ(read, plain);
  EXPECT_EQ(PictureDecodeCost(textCut).extraBytes, double(plain.size()));
  std::shared_ptr<TBitmap> img;
  EXPECT_EQ(StandardErrorOf([&] { img = gCodec.Decode(textCut); }), "");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 16);

  // Cut short in its IEND, every image byte come: read as the whole file.
  const std::shared_ptr<TBitmap> whole = gCodec.Decode(plain);
  ASSERT_TRUE(whole);
  for (const size_t missing : {1, 4, 5, 8, 11}) {
    SCOPED_TRACE(std::to_string(missing) + " bytes of IEND missing");
    Bytes endCut = plain;
    endCut.resize(endCut.size() - missing);
    EXPECT_TRUE(qm::PngChunksWhole(endCut));
    EXPECT_TRUE(PictureDecodeCost(endCut).readable);
    ASSERT_TRUE(qm::PngPixelChunks(endCut, read));
    EXPECT_EQ(read, plain);
    EXPECT_EQ(StandardErrorOf([&] { img = gCodec.Decode(endCut); }), "");
    ASSERT_TRUE(img);
    EXPECT_EQ(std::vector<uint32_t>(img->Bits(), img->Bits() + 16 * 16),
              std::vector<uint32_t>(whole->Bits(), whole->Bits() + 16 * 16));
  }
  // An unknown critical chunk cut short after the data stays refused.
  Bytes criticalCut = cat({signature, ihdr, Bytes(rest.begin(), rest.end() - 12), benchpic::PngChunk("QUUX", Bytes(100, 'a'))});
  criticalCut.resize(criticalCut.size() - 60);
  EXPECT_FALSE(qm::PngChunksWhole(criticalCut));
}

// A TIFF is priced by what its decoder does beyond its bytes: a decoder
// set up for every piece (one-row WebP strips cost their set-up many
// times over their bytes), and a first directory's entries, which libtiff
// reads in time growing with the square of their count, three times over.
// Past what ordinary encoders write, the directory is not decoded at all,
// nor read by libtiff.
TEST(PictureDecoders, ATiffIsPricedByItsPiecesAndItsDirectorysEntries) {
  benchtiff::Form strips;
  strips.w = 4, strips.h = 4096, strips.spp = 3, strips.photometric = PHOTOMETRIC_RGB, strips.rowsPerStrip = 1;
  benchtiff::Form tall = strips;
  tall.rowsPerStrip = 4096;
  for (const uint16_t c : {uint16_t(COMPRESSION_WEBP), uint16_t(COMPRESSION_LZMA), uint16_t(COMPRESSION_JPEG)}) {
    SCOPED_TRACE(c);
    strips.compression = tall.compression = c;
    strips.rowsPerStrip = c == COMPRESSION_JPEG ? 8 : 1;
    const Bytes many = benchtiff::Written(strips), one = benchtiff::Written(tall);
    ASSERT_FALSE(many.empty());
    ASSERT_FALSE(one.empty());
    const double pieces = 4096.0 / strips.rowsPerStrip;
    // Each piece's set-up, a microsecond at the least, beyond one strip's price.
    EXPECT_GT(PictureDecodeCost(many).extraPx - PictureDecodeCost(one).extraPx, pieces * 1000 / 20);
    EXPECT_TRUE(gCodec.Decode(many));
  }
  benchtiff::Form small;
  small.w = small.h = 16, small.spp = 3, small.photometric = PHOTOMETRIC_RGB;
  const Bytes plain = benchtiff::Written(small);
  const qm::TDecodeCost base = PictureDecodeCost(plain);
  double last = 0;
  for (const uint32_t tags : {0u, 20u, 100u, 200u}) {
    SCOPED_TRACE(tags);
    const Bytes b = benchtiff::WithUnknownTags(plain, tags);
    const qm::TDecodeCost cost = PictureDecodeCost(b);
    ASSERT_TRUE(cost.readable);
    const double added = cost.readPx + cost.extraPx - base.readPx - base.extraPx;
    if (tags <= 20) {
      EXPECT_EQ(added, 0);  // an ordinary directory's count costs nothing more
    } else {
      EXPECT_GT(added, last * 2);  // faster than their count
      EXPECT_GT(cost.readPx, cost.extraPx - base.extraPx);  // mostly spent before any decode
    }
    last = std::max(last, added);
    std::shared_ptr<TBitmap> img;
    EXPECT_EQ(StandardErrorOf([&] { img = gCodec.Decode(b); }), "");
    EXPECT_TRUE(img);
  }
  for (const uint32_t tags : {300u, 4000u}) {
    SCOPED_TRACE(tags);
    EXPECT_FALSE(PictureDecodeCost(benchtiff::WithUnknownTags(plain, tags)).readable);
  }
}

// Ordinary pictures stay drawn: a photograph-like TIFF of 4000 x 3000 in
// tiles of 256 x 256, the 100 x 60 one in 64 x 64 tiles, PNGs with texts
// and a colour profile.
TEST(PictureDecoders, OrdinaryTiffsAndPngsWithTextsAreDrawn) {
  benchtiff::Form photo;
  photo.w = 4000, photo.h = 3000, photo.spp = 3, photo.photometric = PHOTOMETRIC_RGB;
  photo.compression = COMPRESSION_JPEG, photo.tileW = photo.tileH = 256;
  benchtiff::Form small = photo;
  small.w = 100, small.h = 60, small.tileW = small.tileH = 64, small.compression = COMPRESSION_ADOBE_DEFLATE;
  QImage texts = qmtest::QuadImage(300, 200);
  texts.setText("Title", "a plan");
  texts.setText("Description", std::string(5000, 'x').c_str());
  const Bytes png = qmtest::Encode(texts, "png");
  // A colour profile beside the texts: Qt's encoder writes it as an iCCP.
  QImage wide = texts;
  wide.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
  const Bytes withProfile = qmtest::Encode(wide, "png");
  ASSERT_NE(PngChunks(withProfile).find("iCCP"), std::string::npos);
  struct Case {
    const char* name;
    Bytes bytes;
    int w, h;
  };
  const Case cases[] = {
      {"photo.tif", benchtiff::Written(photo), 4000, 3000},
      {"small.tif", benchtiff::Written(small), 100, 60},
      {"texts.png", png, 300, 200},
      {"profile.png", withProfile, 300, 200},
  };
  TPictureDrawer drawer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const TDrawnPicture d = drawer.Draw(c.name, c.bytes);
    EXPECT_EQ(d.err, "");
    EXPECT_EQ(d.bitmaps, 1u);
    EXPECT_EQ(d.framed, 0);
    EXPECT_EQ(d.decodes, 1);
  }
}

// Pictures whose decoders warn of what they pass over are drawn, and
// nothing of libtiff's or libpng's reaches standard error: a TIFF with a
// tag libtiff does not know, a PNG whose pHYs fails its CRC.
TEST(PictureDecoders, PicturesTheirDecodersWarnAboutAreDrawnQuietly) {
  const Bytes unknownTag = benchpic::Tiff(kSide, kSide, 3, false, 8, nullptr, {{200, 3, 1, 7}});
  Bytes badCrc = qmtest::Encode(qmtest::QuadImage(kSide, kSide), "png");
  const size_t phys = PngChunks(badCrc).find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  // The chunk's CRC, after its 9 bytes of data.
  size_t at = 8;
  for (size_t k = 0; k < phys / 5; ++k) at += 12 + (size_t(badCrc[at + 2]) << 8 | badCrc[at + 3]);
  badCrc[at + 8 + 9] ^= 0xFF;
  // A JFIF header of a revision libjpeg does not know: it warns and reads on.
  Bytes jfif2 = qmtest::Encode(qmtest::QuadImage(kSide, kSide), "jpeg");
  ASSERT_GT(jfif2.size(), 12u);
  ASSERT_EQ(std::string(jfif2.begin() + 6, jfif2.begin() + 10), "JFIF");
  jfif2[11] = 2;
  // A colour profile of four bytes, which Qt cannot use and says so.
  benchtiff::Form rgb;
  rgb.w = rgb.h = kSide, rgb.spp = 3, rgb.photometric = PHOTOMETRIC_RGB;
  const Bytes badProfile = benchtiff::WithEntries(benchtiff::Written(rgb), {{34675, 7, 4, 0x64636261}});
  const std::pair<const char*, Bytes> cases[] = {
      {"tag.tif", unknownTag}, {"crc.png", badCrc}, {"jfif2.jpg", jfif2}, {"icc.tif", badProfile}};
  TPictureDrawer drawer;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(PictureDecodeCost(bytes).readable);
    const TDrawnPicture d = drawer.Draw(name, bytes);
    EXPECT_EQ(d.err, "");
    EXPECT_EQ(d.bitmaps, 1u);
  }
}

TEST(PictureDecoders, AnOrdinaryGifIsRead) {
  const Bytes gif = benchpic::Gif(kSide, kSide, kSide * kSide, true);
  EXPECT_TRUE(PictureDecodeCost(gif).readable);
  EXPECT_EQ(QtRead(gif).size(), QSize(kSide, kSide));
}

}  // namespace
