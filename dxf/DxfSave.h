#pragma once
// Writing a filled DXF model as an ASCII DXF file.
#include <optional>
#include <string>

#include "core/Func_2.h"

class TDXFmodel;

namespace qm::dxf {

struct SaveOptions {
  // The source file's dates, when a caller knows them better than the file
  // system (tests pin them); otherwise they are read from src.
  std::optional<TDateTime> createDate;
  std::optional<TDateTime> writeDate;
};

// Writes m to dst in m's version, then copies its image files. True when the
// whole file was written; false leaves any earlier file at dst untouched and
// no temporary file behind. src is the exported drawing: only its dates are
// read, and it is never the destination. A version other than AC1009, AC1015
// or AC1021 is refused.
bool SaveDxfFile(TDXFmodel& m, const std::u16string& src, const std::u16string& dst,
                 const SaveOptions& opt = {});

// Why the last SaveDxfFile of this thread could not write its file, as
// LastWriteError() gives it (WriteErrorText() puts it in words; the source
// itself as destination is kWriteProtectedFile); 0 when it was no failed
// write (or nothing failed).
int LastSaveError();

// The file's bytes without touching the disk (no image copies).
std::string SaveDxfBytes(TDXFmodel& m, const std::u16string& src, const SaveOptions& opt = {});

}  // namespace qm::dxf
