/*
 * Picks a drawing face by searching a folded copy of the font name for known fragments, then gives
 * that face's IPA family name.
 */
#include "render/TextFonts.h"

#include <string>

namespace qm {

namespace {

// Checked in order against the folded name; the first hit decides.
struct FaceRule {
  std::u16string_view part;
  TextFace face;
};
// Fragments must be in folded form, and the proportional mincho rows must precede the plain ones:
// "ms pmincho" also contains "mincho".
constexpr FaceRule kFaceRules[] = {
    {u"p明朝", TextFace::PMincho},   {u"pmincho", TextFace::PMincho}, {u"p mincho", TextFace::PMincho},
    {u"明朝", TextFace::Mincho},     {u"mincho", TextFace::Mincho},
    {u"pゴシック", TextFace::PGothic}, {u"pgothic", TextFace::PGothic}, {u"p gothic", TextFace::PGothic},
};

// Full-width ASCII and U+3000 to ASCII, letters to lower case.
std::u16string Fold(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    // Full-width P, 0xFF30, becomes 0x50 here and is lowered to "p" below, so this step has to
    // come first.
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFF01 + 0x21);
    if (c == 0x3000) c = u' ';
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    out.push_back(c);
  }
  return out;
}

}  // namespace

TextFace TextFaceOf(std::u16string_view fontName) {
  const std::u16string name = Fold(fontName);
  for (const FaceRule& r : kFaceRules)
    if (name.find(r.part) != std::u16string::npos) return r.face;
  // Plain gothic names match no rule and land here, as does an empty name.
  return TextFace::Gothic;
}

const char16_t* TextFaceFamily(TextFace face) {
  switch (face) {
    case TextFace::Mincho: return u"IPAMincho";
    case TextFace::PGothic: return u"IPAPGothic";
    case TextFace::PMincho: return u"IPAPMincho";
    case TextFace::Gothic: break;
  }
  return u"IPAGothic";
}

}  // namespace qm
