#pragma once
// The two ways a drawing is read and written again: whole, or as a lean copy
// that streams the drawing's own list from its file.
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "core/JwwArchive.h"

// Extents of the drawing's own list as a lean read measured it: the first
// start point of each kind it did not keep (lines, arcs, points, dimensions,
// solids), which the extents may start from, and the range of every point
// the extents would take from the list, texts included.
struct TJwwExtentsScan {
  bool has[8] = {};
  double firstX[8] = {}, firstY[8] = {};
  bool touched = false;  // a point was offered, taken or not
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;      // a point was taken: x0..y1 hold
  void Add(const TEntJwwLine& e);
  void Add(const TEntJwwEnko& e);
  void Add(const TEntJwwTen& e);
  void Add(const TEntJwwMoji& e);
  void Add(const TEntJwwSunpo& e);
  void Add(const TEntJwwSolid& e);
  // Ellipses not yet inside the range wait here, so that they are tested
  // against all the other points first, not against the few seen so far.
  std::vector<TEntJwwEnko> arcs;
  std::vector<TEntJwwSolid> solidArcs;
  // Drops the waiting ellipses the range has come to hold.
  void Prune();
  // Takes in the scan of the entities that follow this one's.
  void Merge(TJwwExtentsScan&& later);
  // Adds the waiting ellipses; after the last Add or Merge.
  void Finish();
};

// GetMinMaxZahyo of a model read lean: left stands in for the drawing's own
// list, and the definitions are placed afresh (there is no block tree).
void JwwLeanMinMaxZahyo(TJwwData& m, const TJwwExtentsScan& left);

namespace qm {

// How a drawing is read, measured and written again: whole, into the model
// (JwwWholeDrawing), or as a lean copy (JwwLeanCopy). A program chooses one
// for each drawing it handles and goes through it alone.
class JwwDrawingIO {
 public:
  virtual ~JwwDrawingIO() = default;
  // FileIn's work; false as FileIn.
  virtual bool FileIn(TJwwData& m, const std::u16string& FName) = 0;
  // GetMinMaxZahyo's work.
  virtual void GetMinMaxZahyo(TJwwData& m) const = 0;
  // FileOut's work.
  virtual bool FileOut(TJwwData& m, const std::u16string& FName, int32_t Ver, Replace mode) = 0;
};

class JwwWholeDrawing final : public JwwDrawingIO {
 public:
  bool FileIn(TJwwData& m, const std::u16string& FName) override { return m.FileIn(FName); }
  void GetMinMaxZahyo(TJwwData& m) const override { m.GetMinMaxZahyo(); }
  bool FileOut(TJwwData& m, const std::u16string& FName, int32_t Ver, Replace mode) override {
    return m.FileOut(FName, Ver, mode);
  }
};

// The lean copy: a drawing read for a copy. Its own lines, arcs, points, dimensions and
// solids are parsed, so a damaged file fails as FileIn fails, and measured
// for the extents, but not kept: the copy reads them from the mapped file
// again as it writes. Texts, inserts, every slot, the definitions, tables
// and images are in the model as FileIn leaves them, so what runs between
// reading and writing works unchanged; only the slots' kinds may be changed
// there, to 0, which leaves the entity out of the copy. There is no block
// tree: the extents place the definitions afresh. A large drawing so never
// lives in memory whole. Its own list is read and written in pieces on
// several threads, each piece from where the archive stands at its start.
class JwwLeanCopy final : public JwwDrawingIO {
 public:
  // pieceEntities: objects of the drawing's own list per piece.
  // walkers: threads that look for the pieces of a long list side by side
  // (0: as the machine has, up to eight; 1: one walk from the start).
  explicit JwwLeanCopy(uint32_t pieceEntities = 8192, unsigned walkers = 0)
      : pieceEntities_(pieceEntities ? pieceEntities : 1), walkers_(walkers) {}

  // FileIn's work, lean.
  bool FileIn(TJwwData& m, const std::u16string& FName) override;
  // GetMinMaxZahyo's work, counting the entities left in the file.
  void GetMinMaxZahyo(TJwwData& m) const override;
  // FileOut's work on the model this read; false also when the model's
  // slots no longer match the file. The file's pages go as they are copied.
  bool FileOut(TJwwData& m, const std::u16string& FName, int32_t Ver, Replace mode) override;
  // The same bytes in memory.
  bool Build(TJwwData& m, int32_t Ver, std::vector<uint8_t>& out);

  // The drawing's own list alone, read from where ar stands, and written
  // again; the rest of the drawing is read and written as a whole one is.
  void ReadMainList(JwwArcReader& ar, TJwwEntListRef s);
  void WriteMainList(JwwArcWriter& ar, TJwwData& m, const JwwBlockNumbering& numbering);

 private:
  // A piece of the drawing's own list: its first object, where the archive
  // stands there, and how many objects of each kind come before it.
  struct Piece {
    uint32_t first;
    JwwArcReader::State at;
    std::array<uint32_t, 8> before;
  };

  // The whole drawing into w, its own list copied from the file.
  bool Write(TJwwData& m, int32_t Ver, ByteWriter& w);
  // Lets the source's pages before pos go, a few megabytes at a time.
  void ReleaseBefore(size_t pos);
  // Finds pieces of the list from object i on (ar there, seen the objects of
  // each kind before it) by walking stretches of it side by side, each from
  // a guessed object start, and keeping those whose start the walk before
  // them lands on. Returns the object up to which the pieces are found, with
  // ar and seen there.
  uint32_t WalkAhead(JwwArcReader& ar, uint32_t i, uint32_t n, std::array<uint32_t, 8>& seen);

  uint32_t pieceEntities_;
  unsigned walkers_;
  MappedFile file_;
  bool read_ = false;
  JwwArcReader::State main_{};  // at the drawing's own list (its count)
  uint32_t count_ = 0;          // objects in it
  size_t end_ = 0;              // where it ends
  size_t released_ = 0;         // pages before this are let go
  std::vector<Piece> pieces_;
  TJwwExtentsScan extents_;
  std::vector<uint32_t> sxfSlots_;  // slots of the dimensions with an SXF part
};

}  // namespace qm
