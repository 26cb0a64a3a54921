// The Zelk model's defaults and its emptying.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/ZelkUnit.h"

namespace {

// N is deduced from the argument, so one helper serves reserved blocks of different lengths.
template <size_t N>
bool AllZero(const std::array<uint8_t, N>& a) {
  return std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; });
}

// Gives one verdict for a whole style, so a failure does not name the field that differs. A field
// added to the style must be added here too, or its default goes untested.
bool IsDefaultTextStyle(const TZelkTextStyle& t) {
  return t.style.empty() && t.font.empty() && t.hight == 0 && t.width == 0 && t.spce == 0 && t.ofset.X == 0 &&
         t.ofset.Y == 0 && t.penno == 0 && t.txattr == 0 && t.lfCharSet == 0 && t.lfPitchAndFamily == 0 &&
         AllZero(t.reserved) && t.count == 0;
}

// Every default the model must have after Create, DataInit or DataFree.
void ExpectDefaults(const TZelkData& z) {
  // EXPECT instead of ASSERT lets one run list all the fields that differ. The doubles are
  // compared without a tolerance, as values like 1.0, 297.0 and 420.0 have exact binary forms.
  EXPECT_TRUE(z.Title.empty());
  EXPECT_EQ(z.li.current, 0);
  // Not every default is zero: state is 2 and scale is 1.0 here, and paper, grid, widths and zoom
  // further down have such values too. A reset that only cleared memory would fail.
  for (const auto& g : z.li.grp) {
    EXPECT_EQ(g.state, 2);
    EXPECT_EQ(g.current, 0);
    EXPECT_TRUE(g.text.empty());
    EXPECT_EQ(g.scale, 1.0);
    EXPECT_TRUE(AllZero(g.reserved));
    for (const auto& l : g.tab) {
      EXPECT_EQ(l.state, 2);
      EXPECT_EQ(l.attr, 0);
      EXPECT_EQ(l.color, 0u);
      EXPECT_EQ(l.reserved, 0);
      EXPECT_TRUE(l.text.empty());
      EXPECT_TRUE(l.module.empty());
      EXPECT_EQ(l.comid, 0);
      EXPECT_TRUE(AllZero(l.dmmy));
    }
  }
  EXPECT_EQ(z.psz.typ, 3);
  EXPECT_EQ(z.psz.lout, 0);
  EXPECT_EQ(z.psz.size[0], 0.0);
  EXPECT_EQ(z.psz.size[1], 0.0);
  EXPECT_EQ(z.psz.size[2], 420.0);
  EXPECT_EQ(z.psz.size[3], 297.0);
  EXPECT_EQ(z.ai.mode, 0);
  EXPECT_EQ(z.ai.angle, 0.0);
  EXPECT_TRUE(AllZero(z.ai.reserved));

  EXPECT_EQ(z.gi.org.X, 0.0);
  EXPECT_EQ(z.gi.org.Y, 0.0);
  EXPECT_EQ(z.gi.spc.X, 0.0);
  EXPECT_EQ(z.gi.spc.Y, 0.0);
  EXPECT_EQ(z.gi.dv.X, 5);
  EXPECT_EQ(z.gi.dv.Y, 5);
  EXPECT_EQ(z.gi.disp, 0);
  EXPECT_EQ(z.gi.snapmain, 1);
  EXPECT_EQ(z.gi.snapsub, 1);
  EXPECT_EQ(z.gi.typ, 0);
  EXPECT_EQ(z.gi.angle, 1);
  EXPECT_EQ(z.gi.ind, 0);
  EXPECT_EQ(z.gi.abs, 0);
  EXPECT_EQ(z.gi.top, 0);
  EXPECT_TRUE(AllZero(z.gi.reserved));

  for (const auto& t : z.txtstl) EXPECT_TRUE(IsDefaultTextStyle(t));
  for (const auto& d : z.dimstl) {
    EXPECT_TRUE(d.style.empty());
    EXPECT_EQ(d.txtstlno, 0);
    EXPECT_EQ(d.dlen, 0.0);
    EXPECT_EQ(d.xlen, 0.0);
    EXPECT_EQ(d.tlen, 0.0);
    EXPECT_EQ(d.pen, 0);
    EXPECT_EQ(d.term, 0);
    EXPECT_TRUE(AllZero(d.dmmy));
    EXPECT_EQ(d.elen, 0.0);
    EXPECT_TRUE(AllZero(d.reserved));
  }
  // Unlike the dimstl entries above, whose numbers are all zero, each of these starts with a value
  // of 1.0.
  for (const auto& d : z.dimstlex) {
    EXPECT_EQ(d.value, 1.0);
    EXPECT_TRUE(AllZero(d.flag));
    EXPECT_TRUE(AllZero(d.data));
  }
  EXPECT_EQ(z.symstl.current_pstl, 0);
  EXPECT_EQ(z.symstl.current_astl, 0);
  EXPECT_TRUE(AllZero(z.symstl.reserved));
  for (const auto& f : z.symstl.form) {
    EXPECT_EQ(f.d[0], 0.0);
    EXPECT_EQ(f.d[1], 0.0);
    EXPECT_EQ(f.n, 0);
    for (int32_t v : f.prm) EXPECT_EQ(v, 0);
  }
  for (const auto& l : z.prnstl.ltype) {
    EXPECT_EQ(l.kind, 0);
    EXPECT_EQ(l.cnt, 0);
    for (int32_t v : l.dash) EXPECT_EQ(v, 0);
  }
  for (int32_t w : z.prnstl.width) EXPECT_EQ(w, 1);
  EXPECT_EQ(z.pri.ind, 0);
  EXPECT_EQ(z.pri.base, 0);
  EXPECT_EQ(z.pri.area, 0);
  EXPECT_EQ(z.pri.dmmy, 0);
  EXPECT_EQ(z.pri.pos.X, 0.0);
  EXPECT_EQ(z.pri.pos.Y, 0.0);
  EXPECT_TRUE(AllZero(z.pri.reserved));
  for (uint32_t c : z.coltbl) EXPECT_EQ(c, 0u);
  for (const auto& v : z.viewinfo) {
    EXPECT_TRUE(v.name.empty());
    EXPECT_EQ(v.zoom, 1.0);
    EXPECT_EQ(v.ofset.X, 0);
    EXPECT_EQ(v.ofset.Y, 0);
    EXPECT_EQ(v.color, 0u);
    EXPECT_EQ(v.penno, 0);
    EXPECT_EQ(v.ltype, 0);
    for (const auto& g : v.grp) {
      EXPECT_EQ(g.flag, 0);
      EXPECT_TRUE(AllZero(g.tab));
    }
    EXPECT_TRUE(AllZero(v.dummy));
  }

  // Counts and arrays are checked apart because an array may be longer than its count, as in
  // Dirty, where ptN is 1 and pt has 100 entries. A count of 0 alone would not show that the
  // objects are gone.
  EXPECT_EQ(z.EntN, 0);
  EXPECT_TRUE(z.Ent.empty());
  const int32_t counts[] = {z.ptN,  z.lnN,  z.lnxN, z.crN,  z.crxN, z.epN,    z.epxN,   z.txN,
                            z.txxN, z.bzN,  z.bzxN, z.plN,  z.plxN, z.pgN,    z.pggN,   z.pgmN,
                            z.bmN,  z.bmxN, z.syN,  z.grN,  z.grdimN, z.grqleN, z.grbarN};
  for (int32_t n : counts) EXPECT_EQ(n, 0);
  // A new object kind needs its count in the list above and its array in this one; otherwise a
  // reset that forgets it would still pass.
  const size_t sizes[] = {z.pt.size(),  z.ln.size(),  z.lnx.size(), z.cr.size(),    z.crx.size(),   z.ep.size(),
                          z.epx.size(), z.tx.size(),  z.txx.size(), z.bz.size(),    z.bzx.size(),   z.pl.size(),
                          z.plx.size(), z.pg.size(),  z.pgg.size(), z.pgm.size(),   z.bm.size(),    z.bmx.size(),
                          z.sy.size(),  z.gr.size(),  z.grdim.size(), z.grqle.size(), z.grbar.size()};
  for (size_t n : sizes) EXPECT_EQ(n, 0u);
}

// Puts a value other than the default into every kind of field and object.
void Dirty(TZelkData& z) {
  // High positions such as coltbl[271] and viewinfo[31] are set on purpose: a reset loop that
  // stops early, or handles only the first element, leaves them behind and ExpectDefaults finds
  // them.
  z.Title = u"題名";
  z.li.current = 3;
  z.li.grp[4].state = 0;
  z.li.grp[4].scale = 0.5;
  z.li.grp[15].tab[16].text = u"レイヤ";
  z.li.grp[2].tab[3].dmmy[31] = 9;
  z.psz.typ = 4;
  z.psz.size[2] = 594;
  z.ai.angle = 1.5;
  z.gi.dv = {7, 8};
  z.gi.snapmain = 0;
  z.txtstl[20].style = u"S";
  z.txtstl[0].reserved[11] = 1;
  z.dimstl[19].elen = 2;
  z.dimstlex[2].value = 3;
  z.symstl.form[21].prm[7] = 4;
  z.prnstl.width[15] = 35;
  z.prnstl.ltype[3].dash[9] = 12;
  z.pri.pos = {1, 2};
  z.coltbl[271] = 0xFFFFFF;
  z.viewinfo[31].zoom = 2;
  z.viewinfo[0].grp[15].tab[15] = 1;

  // The array is made longer than its count, so emptying has to drop the spare entries as well and
  // can't go by ptN.
  z.ptN = 1;
  z.pt.resize(100);
  z.bzN = 2;
  z.bz.resize(100);
  // Objects that own arrays of their own get some data, so emptying has to release nested memory
  // and not just the outer array.
  z.bz[0].cnt = 2;
  z.bz[0].pos.resize(2);
  z.bz[1].cnt = 1;
  z.bz[1].pos.resize(1);
  z.pgmN = 1;
  z.pgm.resize(100);
  z.pgm[0].pg.pos.resize(3);
  z.pgm[0].e.bmp.resize(50);
  z.bmxN = 1;
  z.bmx.resize(100);
  z.bmx[0].bm.bmp.resize(10);
  z.bmx[0].exdata.resize(5);
  z.grdimN = 1;
  z.grdim.resize(100);
  z.grdim[0].gr.gname = u"寸法";
  // Just the first index entry gets a kind, and EntN does not match the objects above. That is
  // enough, because the tests only empty this model and don't write it or walk its index.
  z.EntN = 5;
  z.Ent.resize(100);
  z.Ent[0] = {kZelkPoint, 0, 0, 0, 0};
}

}  // namespace

TEST(ZelkModel, NewModelHasTheDefaults) {
  TZelkData z;
  ExpectDefaults(z);
  // The two switches are checked here and not in ExpectDefaults, because DataInit and DataFree
  // must keep them and the last test calls that helper while both are true.
  EXPECT_FALSE(z.DispMode);
  EXPECT_FALSE(z.HojoMode);
}

TEST(ZelkModel, DataFreeRestoresEveryDefaultAndReleasesAllObjectData) {
  TZelkData z;
  Dirty(z);
  z.DataFree();
  ExpectDefaults(z);
  // Capacity is a stricter test than size: clear() would bring the size to 0 but keep the memory.
  // The three arrays stand for the index, objects with points, and objects with points and image
  // bytes.
  EXPECT_EQ(z.Ent.capacity(), 0u);
  EXPECT_EQ(z.bz.capacity(), 0u);
  EXPECT_EQ(z.pgm.capacity(), 0u);
  // Twice in a row is harmless.
  z.DataFree();
  ExpectDefaults(z);
}

TEST(ZelkModel, DataInitLeavesTheDisplaySwitchesAlone) {
  TZelkData z;
  z.DispMode = true;
  z.HojoMode = true;
  Dirty(z);
  // DataInit gets a model full of data, so it has to reset everything itself and can't rely on
  // DataFree having run first.
  z.DataInit();
  ExpectDefaults(z);
  EXPECT_TRUE(z.DispMode);
  EXPECT_TRUE(z.HojoMode);
  // DataFree must keep the switches as well, so both ways of resetting are covered with the
  // switches on.
  z.DataFree();
  EXPECT_TRUE(z.DispMode);
  EXPECT_TRUE(z.HojoMode);
}
