#pragma once
// Dimensions drawn as groups of plain JWW entities: the four tests that tell
// a diameter, radius, angle or linear dimension, each reading only one entity
// list and the group's slots, and filling its work record anew.
#include <cstdint>
#include <span>

#include "core/jwwtype.h"
#include "dxf/JwDxfExport.h"

namespace jwdim {

// What a group is, in the order the tests are asked; the numbers are the
// emission kinds (0 is an SXF-mode dimension entity of its own entry).
enum Kind : int32_t { kNone = -1, kSxf = 0, kDia = 1, kRad = 2, kCrv = 3, kLin = 4 };

// Each test resets its whole record first, so nothing of an earlier group
// survives; ids are slots of L in the group's order. True when the group is
// of the test's kind; the record then describes it.
bool IsDimDia(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimDia& dd);
bool IsDimRad(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimDia& dd);
bool IsDimCrv(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimCrv& dc);
bool IsDimLin(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimLin& dl);

// The first test that holds, asked diameter, radius, angle, linear; kNone
// when none does. Only the accepting test's record is meaningful afterwards.
Kind Recognize(const TJwDxfList& L, std::span<const int32_t> ids, TGroupAttrDimDia& dd, TGroupAttrDimCrv& dc,
               TGroupAttrDimLin& dl);

}  // namespace jwdim
