#pragma once
// Drawing of a loaded JWW drawing or JWS part onto a Jw_cad renderer, with
// the layer states, colours, widths and line types of gJwAttr. The models
// stay as they are; only the renderer's state and gCurGroupScale change.
class TJwwData;
class TJwsData;

namespace qm {
class TGraph2;

void GLDrawALL(TGraph2& g, const TJwwData& m);
void GLDrawALL(TGraph2& g, const TJwsData& m);

// For tests: off, nothing is left out for lying beyond the view, so what
// is drawn with it on can be compared call for call (on at start).
void SetJwwDrawCulling(bool on);

}  // namespace qm
