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

}  // namespace qm
