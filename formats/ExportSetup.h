#pragma once
// What a drawing's DXF export reads besides the drawing: the JWC text types
// (a JWK symbol's texts take their sizes from them), the display table with
// the drawing's own pens, line types and layer states, the drawing extents
// and the drawing's path. ReadForExport reads the drawing and sets all of it
// up as the worker does before it shows a drawing, so an export gives what
// the drawing shows.
#include <string>

class TJwwData;
class TJwsData;
class TJwcData;
class TJwkData;

namespace qm {
class TgraAttribute;

// Reads FName into d; attr, reset to its defaults, becomes the display table
// (gJwAttr) and takes what the drawing holds. A JWW drawing's bound images
// go to the folder d names (BindImageFolder) and are unpacked there. False
// when the drawing cannot be read; attr is the display table either way, so
// the caller keeps it alive while gJwAttr points to it.
bool ReadForExport(TJwwData& d, const std::u16string& FName, TgraAttribute& attr);
bool ReadForExport(TJwsData& d, const std::u16string& FName, TgraAttribute& attr);
bool ReadForExport(TJwcData& d, const std::u16string& FName, TgraAttribute& attr);
bool ReadForExport(TJwkData& d, const std::u16string& FName, TgraAttribute& attr);
}  // namespace qm
