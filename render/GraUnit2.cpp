/*
 * Construction fixes the JW text rules for every text this renderer draws.
 */
#include "render/GraUnit2.h"

namespace qm {

TGraph2::TGraph2(TCanvas* Ca) : TGraphBase(Ca, JwTextRules()) {}

}  // namespace qm
