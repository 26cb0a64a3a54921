/*
 * Passes the three text calls on to the Texts member with arguments and results unchanged, so
 * differences between renderers come from the rules given at construction.
 */
#include "render/GraPrim.h"

namespace qm {

int32_t TGraphBase::GLAText1(double x, double y, double h, double w, double a, int32_t Fm, const std::u16string& s) {
  return Texts.Text1(x, y, h, w, a, Fm, s);
}

int32_t TGraphBase::GLAText2(double xx, double yy, double ang, double h, double w, double sp, int32_t Ftyp,
                          const std::u16string& f, const std::u16string& s) {
  return Texts.Text2(xx, yy, ang, h, w, sp, Ftyp, f, s);
}

int32_t TGraphBase::GLAText3(double x1, double y1, double x2, double y2, double h, double w, double sp, int32_t Ftyp,
                          const std::u16string& f, const std::u16string& s) {
  // Coordinates go on in drawing units, with no finiteness or view check made here.
  return Texts.Text3(x1, y1, x2, y2, h, w, sp, Ftyp, f, s);
}

}  // namespace qm
