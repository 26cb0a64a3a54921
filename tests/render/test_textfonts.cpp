// Drawing font names to the installed faces.
#include <gtest/gtest.h>

#include "core/Func_2.h"
#include "render/TextFonts.h"

namespace {

using qm::TextFace;

// Checks how a font name from a drawing is reduced to one of four faces, and which family name
// each face stands for. A proportional face needs a P directly before the Mincho or Gothic word:
// "IPAMincho" has a P but stays fixed, "IPAPGothic" does not. Half-width, full-width and
// lower-case spellings are covered, and names without a known word, even empty ones, fall back to
// Gothic.
TEST(TextFonts, NamesToFaces) {
  struct Case {
    const char16_t* name;
    TextFace face;
  } cases[] = {
      {u"ＭＳ ゴシック", TextFace::Gothic},   {u"MS Gothic", TextFace::Gothic},
      {u"ＭＳ 明朝", TextFace::Mincho},       {u"MS Mincho", TextFace::Mincho},
      {u"ＭＳ Ｐゴシック", TextFace::PGothic}, {u"MS PGothic", TextFace::PGothic},
      {u"ＭＳ Ｐ明朝", TextFace::PMincho},     {u"ms pmincho", TextFace::PMincho},
      {u"HG明朝E", TextFace::Mincho},         {u"HGP明朝E", TextFace::PMincho},
      {u"IPAMincho", TextFace::Mincho},       {u"IPAPGothic", TextFace::PGothic},
      {u"IPA P明朝", TextFace::PMincho},      {u"ＭＳ　明朝", TextFace::Mincho},
      {u"MS UI Gothic", TextFace::Gothic},    {u"Arial", TextFace::Gothic},
      {u"", TextFace::Gothic},                {u"Ｐ", TextFace::Gothic},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::TextFaceOf(c.name), c.face) << qm::U8(c.name);
}

// Wrapping in a string makes the comparison go by content, not by address.
TEST(TextFonts, FaceFamilies) {
  EXPECT_EQ(std::u16string(qm::TextFaceFamily(TextFace::Gothic)), u"IPAGothic");
  EXPECT_EQ(std::u16string(qm::TextFaceFamily(TextFace::Mincho)), u"IPAMincho");
  EXPECT_EQ(std::u16string(qm::TextFaceFamily(TextFace::PGothic)), u"IPAPGothic");
  EXPECT_EQ(std::u16string(qm::TextFaceFamily(TextFace::PMincho)), u"IPAPMincho");
}

}  // namespace
