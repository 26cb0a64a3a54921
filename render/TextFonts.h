#pragma once
// The faces that drawing font names are drawn in: every name maps to one of
// the four installed IPA faces.
#include <string_view>

namespace qm {

enum class TextFace { Gothic, Mincho, PGothic, PMincho };
inline constexpr int kTextFaceCount = 4;

// Mincho names to Mincho, proportional ("P") names to the proportional
// faces, gothic and every other name to Gothic. Full-width letters and case
// do not matter; a leading "@" is the caller's to remove.
TextFace TextFaceOf(std::u16string_view fontName);

// The family name the platform knows the face by.
const char16_t* TextFaceFamily(TextFace face);

}  // namespace qm
