#pragma once
// A JWW drawing's own look in a display table: its pens, SXF colours and
// background scheme, and its line types, as whatever draws or exports the
// drawing expects them. The modes and units are the shared worker settings
// (gJwwColorMode, gJwwLtypeMode, gJwwDpiFlag, gLtypeUnit); the colour setup
// also sets gBackColorNo when the drawing's background decides the scheme.
class TJwwData;

namespace qm {
class TgraAttribute;

void JwwFileColorSet(const TJwwData& JW, TgraAttribute& a);
void JwwFileLtypeSet(const TJwwData& JW, TgraAttribute& a);
}  // namespace qm
