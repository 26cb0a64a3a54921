#pragma once
// What a drawing's display and DXF export read besides the drawing: the JWC
// text types (a JWK symbol's texts take their sizes from them), the display
// table with the drawing's own pens, line types and layer states, the text
// variables, the drawing extents and the drawing's path. StartDisplay is the
// start both the worker and the export make; ReadForExport then reads the
// drawing and sets all of it up as the worker does before it shows a
// drawing, so an export gives what the drawing shows.
#include <string>

class TJwwData;
class TJwsData;
class TJwcData;
class TJwkData;

namespace qm {
class TgraAttribute;
struct TextVarFiles;

// The JWC and JWW types (the text variables emptied), the display settings
// and the text-expression context at their start values, and attr with its
// defaults on a white background, as the display table (gJwAttr).
void StartDisplay(TgraAttribute& attr);

// Reads FName into d after StartDisplay(attr); attr takes what the drawing
// holds. A JWW drawing's bound images go to the folder d names
// (BindImageFolder) and are unpacked there. With vars, the text variables
// are loaded as the worker loads them: the reference file named in the
// "Jw_win.jwf" of vars->appFolder, sought beside the drawing once it is read.
// False when the drawing cannot be read; attr is the display table either
// way, so the caller keeps it alive while gJwAttr points to it.
bool ReadForExport(TJwwData& d, const std::u16string& FName, TgraAttribute& attr,
                   const TextVarFiles* vars = nullptr);
bool ReadForExport(TJwsData& d, const std::u16string& FName, TgraAttribute& attr,
                   const TextVarFiles* vars = nullptr);
bool ReadForExport(TJwcData& d, const std::u16string& FName, TgraAttribute& attr,
                   const TextVarFiles* vars = nullptr);
bool ReadForExport(TJwkData& d, const std::u16string& FName, TgraAttribute& attr,
                   const TextVarFiles* vars = nullptr);
}  // namespace qm
