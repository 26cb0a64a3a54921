#pragma once
// A drawing read for a copy. Its own lines, arcs, points, dimensions and
// solids are parsed, so a damaged file fails as FileIn fails, and measured
// for the extents, but not kept: the copy reads them from the mapped file
// again as it writes. Texts, inserts, every slot, the definitions, tables
// and images are in the model as FileIn leaves them, so what runs between
// reading and writing works unchanged; only the slots' kinds may be changed
// there, to 0, which leaves the entity out of the copy. A large drawing so
// never lives in memory whole.
#include <string>

#include "core/FileIO.h"
#include "core/JwwArchive.h"

namespace qm {

class JwwLeanCopy {
 public:
  // FileIn's work, lean; false as FileIn.
  bool FileIn(TJwwData& m, const std::u16string& FName);
  // GetMinMaxZahyo's work, counting the entities left in the file.
  void GetMinMaxZahyo(TJwwData& m) const;
  // FileOut's work on the model this read; false also when the model's
  // slots no longer match the file. The file's pages go as they are copied.
  bool FileOut(TJwwData& m, const std::u16string& FName, int32_t Ver, Replace mode);
  // The same bytes in memory.
  bool Build(TJwwData& m, int32_t Ver, std::vector<uint8_t>& out);

  // Writes the drawing's own list from the file and the model (used by the
  // drawing writer).
  void WriteMainList(JwwArcWriter& ar, TJwwData& m, const JwwBlockNumbering& numbering);

 private:
  MappedFile file_;
  bool read_ = false;
  JwwArcReader::State main_{};  // at the drawing's own list
  JwwLeftEntities left_;
};

}  // namespace qm
