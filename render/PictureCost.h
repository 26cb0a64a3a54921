#pragma once
// What a picture file asks of its decoder, read from its bytes before any
// pixel is decoded (no Qt): which of the five formats it is, and the work
// its coding asks beyond one pass over its pixels.
#include <cstdint>
#include <span>
#include <vector>

namespace qm {

enum class TPictureFormat : uint8_t { Unknown, Bmp, Png, Tiff, Jpeg, Gif };

// By its first bytes; Unknown for anything but the five.
TPictureFormat PictureFormatOf(std::span<const uint8_t> bytes);
// The name Qt's readers know the format by ("" for Unknown).
const char* PictureFormatName(TPictureFormat f);

struct TDecodeCost {
  // False when the file's own structure cannot be read to its end (a
  // JPEG's markers to the end of its scans, a TIFF's first directory, a
  // GIF's first frame): such a picture is not decoded.
  bool readable = true;
  // Work beyond one pass over w x h pixels, in decoded pixels' worth.
  double extraPx = 0;
  // Memory the decoder takes beside the picture's pixels, in bytes.
  double extraBytes = 0;
  // Work of reading its structure before any decode (the price's own
  // reading, and the reader's of its size and format), in decoded pixels'
  // worth: spent whether it is then decoded or not.
  double readPx = 0;
};

// Measured on this machine (draw_work_bench, 8192 x 8192), in decoded
// pixels' worth of work (a decoded pixel counts about 20 ns):
//   a block of a Huffman-coded progressive scan          53 ns
//   a block of an arithmetic-coded scan                 120 ns
//   a byte of a TIFF's tiles or strips as libtiff decodes them, whole:
//   see kTiff*ByteNs
//   a pixel a GIF's LZW codes put out                   3.5 ns
inline constexpr double kJpegHuffmanBlockPx = 53.0 / 20;
inline constexpr double kJpegArithmeticBlockPx = 120.0 / 20;
// A block's coefficients as a progressive decoder keeps them all.
inline constexpr double kJpegCoefficientBytes = 64 * 2;
inline constexpr double kGifOutputPx = 3.5 / 20;
// A byte libtiff puts out decoding a TIFF's tiles or strips, each whole,
// in nanoseconds beyond the pass over the pixels, by its compression; and
// a row of a tile or strip decoded (narrow tiles of many rows cost by
// their rows: 16 wide, PixarLog spends 110 ns a row, JPEG about 25).
inline constexpr double kTiffLzmaByteNs = 2.9;
inline constexpr double kTiffPixarLogByteNs = 2.9;
inline constexpr double kTiffLogLuvByteNs = 4.0;
inline constexpr double kTiffLercByteNs = 7.0;
inline constexpr double kTiffJpegByteNs = 2.0;
inline constexpr double kTiffRowNs = 25;
inline constexpr double kTiffPixarLogRowNs = 110;
inline constexpr double kTiffLzwByteNs = 2.7;
inline constexpr double kTiffWebpByteNs = 1.5;
inline constexpr double kTiffDeflateByteNs = 0.55;
inline constexpr double kTiffOtherByteNs = 0.3;
// Setting a decoder up for each tile or strip, in nanoseconds, by its
// compression (one-row strips 1 and 16 pixels wide, 16 x 16 tiles, as
// Qt's reader decodes them: WebP 4.2-5.3 us beyond the rest of the price,
// LZMA 0.9-1.8, JPEG's 8-row strips 0.4-1.5; the others within it).
inline constexpr double kTiffWebpPieceNs = 6000;
inline constexpr double kTiffLzmaPieceNs = 2200;
inline constexpr double kTiffJpegPieceNs = 2500;
inline constexpr double kTiffOtherPieceNs = 300;
// libtiff reads a first directory's entries it does not know each as a
// field of its own, in time growing with the square of their count; it is
// read three times (the price's reading, the reader's of its size, its
// decode). Entries past the first kTiffPlainEntries cost, for all three
// reads, kTiffEntryNs each and kTiffEntryPairNs for each pair of them
// (250 to 4000 unknown tags: 8 ms to 1.1 s). More than kTiffMostEntries
// (no ordinary encoder writes that many) is not decoded.
inline constexpr uint32_t kTiffPlainEntries = 32;
inline constexpr uint32_t kTiffMostEntries = 256;
inline constexpr double kTiffEntryNs = 25000;
inline constexpr double kTiffEntryPairNs = 80;
// A byte of the file read, unpacked and walked for its price, whether
// it is then decoded or not: 5.7-9 ns (a GIF's codes the dearest).
inline constexpr double kPictureFileBytePx = 10.0 / 20;
// A byte a PNG's image data inflates to, inflated once more to see that
// the data ends with the rows: 0.9-3.1 ns (4096 x 4096 photographs to runs
// of zeros), before a decoding of 13-17 ns a pixel charged 20. Charged 1
// ns: the decoding's own weight holds the rest (at most 1.1 times the
// charge of both), and five photographs of 4096 x 4096 still fit the
// pictures' share.
inline constexpr double kPngCheckBytePx = 1.0 / 20;

// A PNG holding chunks its reader would inflate or keep beside its pixels
// (texts, a second colour profile, chunks it does not know): true, with
// out the same file of only the chunks that make its pixels and their
// colours, in their order. False, out untouched, when it holds no other.
// An ancillary chunk cut short by the file's end after the image data is
// left out too, and the copy ends with an IEND.
bool PngPixelChunks(std::span<const uint8_t> bytes, std::vector<uint8_t>& out);

// False for a PNG its reader must not be given: its first chunk is not
// IHDR, or the file ends inside a chunk before its image data has all
// come, or after it inside a critical chunk other than IEND. True for any
// other file: one cut short in its IEND or in an ancillary chunk after
// its image data is read as if it ended there.
bool PngChunksWhole(std::span<const uint8_t> bytes);

// False for a PNG whose image data inflates to more than its rows hold:
// its reader would inflate all of the rest, however much, after the last
// row. Inflates at most what the rows hold, and a byte. True for any other
// file (one whose data is cut short or damaged is its reader's to refuse).
bool PngDataEndsWithItsRows(std::span<const uint8_t> bytes);

// What libtiff decodes of a TIFF's first directory as it reads it, every
// tile or strip whole: the bytes and rows it puts out, and the largest
// piece. False when libtiff cannot read the directory or is not a TIFF.
struct TTiffDecoding {
  double bytes = 0, rows = 0, pieceBytes = 0;
};
bool TiffDecoding(std::span<const uint8_t> bytes, TTiffDecoding& out);

// The cost of decoding the picture; bytes of an unknown format cost
// nothing more and are readable (the codec refuses them).
TDecodeCost PictureDecodeCost(std::span<const uint8_t> bytes);

}  // namespace qm
