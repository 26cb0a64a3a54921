// The lean copy. Around the drawing's own list it reads and writes as the
// whole drawing does, through the same head and tail steps. The own list is
// found piece by piece by the objects' sizes alone, then read and written
// again on several threads, each piece from where the archive stands at its
// start. Pieces are handed on in order, so the copy streams and the source's
// pages go behind the slowest piece.
#include "core/JwwLean.h"
#include "core/RunPieces.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <span>
#include <thread>

namespace qm {

namespace {

// Room for n elements of v, its pages first touched on several threads at
// once before anything is stored there: a first touch of fresh memory costs
// more than the reading it is for.
template <class T>
void ReserveTouched(std::vector<T>& v, size_t n) {
  ReserveLarge(v, n);
  constexpr size_t kPart = size_t(2) << 20;
  const uintptr_t from = reinterpret_cast<uintptr_t>(v.data() + v.size());
  const uintptr_t to = reinterpret_cast<uintptr_t>(v.data() + v.capacity());
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t a = (from + page - 1) / page * page, b = to / page * page;
  if (b <= a || b - a < kPart) return;
  RunPieces(
      (b - a + kPart - 1) / kPart,
      [&](size_t k) {
        const uintptr_t p = a + k * kPart;
        const uintptr_t e = std::min<uintptr_t>(p + kPart, b);
        for (uintptr_t q = p; q < e; q += page) *reinterpret_cast<volatile char*>(q) = 0;
      },
      [](size_t) {});
}

// What a lean list reading does with the kinds it leaves in the file
// (lines, arcs, points, dimensions, solids): each is parsed into one scratch
// record, measured for the extents, and let go; its slot keeps its kind and
// its place among its kind, with no record behind it. One per piece of the
// list read.
struct JwwLeftEntities {
  TEntJwwLine line;
  TEntJwwEnko enko;
  TEntJwwTen ten;
  TEntJwwSunpo sunpo;
  TEntJwwSolid solid;
  TJwwExtentsScan extents;
  std::vector<uint32_t> sxfSlots;  // slots of the dimensions with an SXF part
  static bool Left(int kind) { return kind != kJwwEntMoji && kind != kJwwEntBlock; }
};

// One record of each kind a lean reading leaves in the file, as a list the
// writer can take an object from.
struct OneOfEach {
  std::vector<TEntJwwNo> no;
  std::vector<TEntJwwLine> line = std::vector<TEntJwwLine>(1);
  std::vector<TEntJwwEnko> enko = std::vector<TEntJwwEnko>(1);
  std::vector<TEntJwwTen> ten = std::vector<TEntJwwTen>(1);
  std::vector<TEntJwwMoji> moji;
  std::vector<TEntJwwSunpo> sunpo = std::vector<TEntJwwSunpo>(1);
  std::vector<TEntJwwSolid> solid = std::vector<TEntJwwSolid>(1);
  std::vector<TEntJwwBlock> block;
  int32_t noN = 0, lineN = 1, enkoN = 1, tenN = 1, mojiN = 0, sunpoN = 1, solidN = 1, blockN = 0;
  TJwwEntListRef Ref() {
    return {no, noN, line, lineN, enko, enkoN, ten, tenN, moji, mojiN, sunpo, sunpoN, solid, solidN, block, blockN};
  }
};

// Objects of each kind: those before, and those after them.
std::array<uint32_t, 8> Plus(std::array<uint32_t, 8> a, const std::array<uint32_t, 8>& b) {
  for (size_t k = 0; k < a.size(); ++k) a[k] += b[k];
  return a;
}

// One stretch of the list walked on its own, from a state of the archive.
// A guessed start walks with the classes known before it and stops at any
// class it does not know or at a new class (whose index depends on what
// came before); the walk from the true start takes everything.
struct Stretch {
  size_t until = SIZE_MAX;  // stop at the first object starting there or past it
  uint32_t most = 0;        // and after this many objects
  // Found:
  struct Mark {
    uint32_t rel;  // objects walked before it
    JwwArcReader::State at;
    std::array<uint32_t, 8> seen;  // objects of each kind walked before it
  };
  std::vector<Mark> marks;  // every `every` objects from the start
  uint32_t walked = 0;
  std::array<uint32_t, 8> seen{};
  JwwArcReader::State end{};  // where the walk stopped, when it reached its end
  bool reached = false;       // stopped at `until` or after `most`
};

void WalkStretch(const std::span<const uint8_t> data, const JwwArcReader::State& from, bool guessed, uint32_t every,
                 Stretch& st) {
  // Counted in locals: the stretches of all threads lie side by side.
  ByteReader r(data);
  JwwArcReader ar(r, from.ver);
  ar.restore(from);
  const size_t until = st.until;
  const uint32_t most = st.most;
  std::vector<Stretch::Mark> marks;
  std::array<uint32_t, 8> seen{};
  uint32_t walked = 0, untilMark = 0;
  bool reached = false;
  try {
    for (;;) {
      const size_t pos = r.pos();
      if (pos >= until || walked >= most) {
        reached = true;
        break;
      }
      if (guessed && (pos + 2 > data.size() || LoadLe<uint16_t>(data.data() + pos) == 0xFFFF)) break;
      if (untilMark-- == 0) {
        marks.push_back({walked, ar.state(), seen});
        untilMark = every - 1;
      }
      const int kind = ar.ReadEntityTag();
      ar.SkipPayload(kind);
      ar.NextObject();
      ++seen[static_cast<size_t>(kind)];
      ++walked;
    }
  } catch (const IoError&) {
    // Stopped here: what it walked before stands.
  }
  st.marks = std::move(marks);
  st.walked = walked;
  st.seen = seen;
  st.reached = reached;
  if (reached) st.end = ar.state();
}

// Whether objects start at pos: a few in a row read as objects of the
// classes known.
bool LooksLikeObjects(const std::span<const uint8_t> data, const JwwArcReader::State& at) {
  Stretch probe;
  probe.most = 16;
  WalkStretch(data, at, true, UINT32_MAX, probe);
  return probe.reached && probe.walked == probe.most;
}

}  // namespace

bool JwwLeanCopy::FileIn(TJwwData& m, const std::u16string& FName) {
  read_ = false;
  pieces_.clear();
  extents_ = TJwwExtentsScan{};
  sxfSlots_.clear();
  if (!file_.open(ToNative(FName))) {
    m.DataInit();
    m.MakeBlockTree();
    return false;
  }
  // Pages go as they are read; the copy maps them from the file again.
  ByteReader in(file_.span());
  in.onProgress([](void* f, size_t pos) { static_cast<MappedFile*>(f)->release(pos); }, &file_);
  m.DataInit();
  JwwArcReader ar(in, 0, &m.MojiEncode);
  if (!JwwReadDrawingHead(ar, m, FName, false)) return false;
  bool ok = true;
  try {
    ReadMainList(ar, m.MainList());
    JwwReadDrawingTail(ar, m, nullptr);
  } catch (const std::exception&) {
    ok = false;
  }
  try {
    // The extents place the definitions afresh: no tree is kept.
    m.MarkUsedBlockDefs();
  } catch (const std::exception&) {
    ok = false;
  }
  if (!file_.unchanged()) ok = false;
  read_ = ok;
  return ok;
}

void JwwLeanCopy::GetMinMaxZahyo(TJwwData& m) const {
  if (read_) JwwLeanMinMaxZahyo(m, extents_);
  else m.GetMinMaxZahyo();
}

bool JwwLeanCopy::Write(TJwwData& m, int32_t Ver, ByteWriter& w) {
  if (!JwwCanWrite(m, Ver)) return false;
  bool ok = true;
  try {
    JwwArcWriter ar(w, Ver, m.Enthd.jwVer, m.FileOutOpt);
    JwwWriteDrawingHead(ar, m);
    const JwwBlockNumbering numbering(m);
    WriteMainList(ar, m, numbering);
    JwwWriteDrawingTail(ar, m, numbering);
  } catch (const std::exception&) {
    ok = false;
  }
  // The list was copied from the file: one that changed since gives no copy.
  return file_.unchanged() && ok;
}

bool JwwLeanCopy::FileOut(TJwwData& m, const std::u16string& FName, int32_t Ver, Replace mode) {
  if (!read_ || !JwwCanWrite(m, Ver)) return false;
  // Room taken at once pays for a copy streamed in many writes; a small one
  // goes in one write, and giving back what it left over costs more.
  const size_t source = file_.span().size();
  const size_t expect = source > (size_t(4) << 20) ? source : 0;
  return JwwWriteFile(FName, mode, expect, [&](ByteWriter& w) { return Write(m, Ver, w); });
}

bool JwwLeanCopy::Build(TJwwData& m, int32_t Ver, std::vector<uint8_t>& out) {
  ByteWriter w;
  if (!read_ || !Write(m, Ver, w)) return false;
  out = std::move(w.buffer());
  return true;
}

void JwwLeanCopy::ReleaseBefore(size_t pos) {
  // In batches: letting pages go interrupts every processor the threads ran on.
  constexpr size_t kBatch = size_t(8) << 20;
  if (pos < released_ + kBatch && pos < end_) return;
  file_.release(pos);
  released_ = pos;
}

uint32_t JwwLeanCopy::WalkAhead(JwwArcReader& ar, uint32_t i, uint32_t n, std::array<uint32_t, 8>& seen) {
  const std::span<const uint8_t> data(ar.in().data(), ar.in().size());
  const JwwArcReader::State at = ar.state();
  // Guessed starts spread over where the rest of the list should lie, by
  // the size of the objects so far; each is the first place after its
  // guess where objects seem to start.
  const size_t listFrom = main_.pos, per = (at.pos - listFrom) / std::max<uint32_t>(i, 1);
  const size_t guessEnd = std::min(data.size(), at.pos + per * static_cast<size_t>(n - i));
  const unsigned hw = std::thread::hardware_concurrency();
  const size_t walkers = std::clamp<size_t>(walkers_ != 0 ? walkers_ : (hw == 0 ? 1 : hw), 1, 8);
  std::vector<size_t> starts;
  for (size_t j = 1; j < walkers; ++j) {
    const size_t guess = at.pos + (guessEnd - at.pos) * j / walkers;
    if (!starts.empty() && guess <= starts.back()) continue;
    for (size_t p = guess; p < std::min(data.size(), guess + 4096); ++p) {
      JwwArcReader::State g = at;
      g.pos = p;
      g.running = 0;
      if (LooksLikeObjects(data, g)) {
        starts.push_back(p);
        break;
      }
    }
  }
  if (starts.empty()) return i;

  std::vector<Stretch> st(starts.size() + 1);
  for (size_t j = 0; j < st.size(); ++j) {
    st[j].most = n - i;
    if (j < starts.size()) st[j].until = starts[j];
  }
  RunPieces(
      st.size(),
      [&](size_t j) {
        JwwArcReader::State from = at;
        if (j > 0) {
          from.pos = starts[j - 1];
          from.running = 0;  // counted from its start
        }
        WalkStretch(data, from, j > 0, pieceEntities_, st[j]);
      },
      [](size_t) {});

  // The stretches on the true walk, in order: the first from the true
  // start, each next one only where the one before it stopped.
  JwwArcReader::State cur = at;
  uint32_t base = i;
  for (size_t j = 0; j < st.size(); ++j) {
    const Stretch& s = st[j];
    if (j > 0 && cur.pos != starts[j - 1]) break;  // a start the walk passes over
    auto trueState = [&](const JwwArcReader::State& x) {
      if (j == 0) return x;
      JwwArcReader::State t = cur;
      t.pos = x.pos;
      t.running = cur.running + x.running;
      return t;
    };
    for (const Stretch::Mark& m : s.marks)
      if (base + m.rel < n) pieces_.push_back({base + m.rel, trueState(m.at), Plus(seen, m.seen)});
    if (!s.reached || base + s.walked > n) {
      // Damage, a class it did not know, or the list's end inside: the last
      // piece is walked again from its start, one object after another.
      if (s.marks.empty()) break;
      const Piece last = pieces_.back();
      pieces_.pop_back();
      ar.restore(last.at);
      seen = last.before;
      return last.first;
    }
    cur = trueState(s.end);
    base += s.walked;
    seen = Plus(seen, s.seen);
    if (base == n) break;
  }
  ar.restore(cur);
  return base;
}

void JwwLeanCopy::ReadMainList(JwwArcReader& ar, TJwwEntListRef s) {
  main_ = ar.state();
  ByteReader& in = ar.in();
  const uint32_t n = ar.ReadCount();
  in.needCount(n, kJwwMinEntityBytes);
  s.Clear();
  count_ = n;

  // Where every piece starts, walking over the objects by their sizes; this
  // leaves the reader after the list as reading it would.
  pieces_.clear();
  std::array<uint32_t, 8> seen{};
  const std::span<const uint8_t> data(in.data(), in.size());
  // One walk from where ar stands over `most` objects; damage fails the read.
  auto walk = [&](uint32_t from, uint32_t most) {
    Stretch st;
    st.most = most;
    WalkStretch(data, ar.state(), false, pieceEntities_, st);
    if (!st.reached) throw IoError();
    for (const Stretch::Mark& m : st.marks) pieces_.push_back({from + m.rel, m.at, Plus(seen, m.seen)});
    seen = Plus(seen, st.seen);
    ar.restore(st.end);
    return from + most;
  };
  uint32_t i = 0;
  // A long list: after its first piece, the rest is looked at side by side.
  if (walkers_ != 1 && n / 16 >= pieceEntities_) i = WalkAhead(ar, walk(0, pieceEntities_), n, seen);
  walk(i, n - i);
  end_ = in.pos();
  released_ = main_.pos;
  // The arrays are made once the walk has counted every kind.
  ReserveTouched(s.No, n);
  s.No.assign(n, TEntJwwNo{});
  s.NoN = static_cast<int32_t>(n);
  ReserveTouched(s.Moji, seen[kJwwEntMoji]);
  s.Moji.resize(seen[kJwwEntMoji]);
  s.MojiN = static_cast<int32_t>(seen[kJwwEntMoji]);
  ReserveTouched(s.Block, seen[kJwwEntBlock]);
  s.Block.resize(seen[kJwwEntBlock]);
  s.BlockN = static_cast<int32_t>(seen[kJwwEntBlock]);

  std::vector<JwwLeftEntities> left(pieces_.size());
  std::vector<char> utf16(pieces_.size(), 0);
  RunPieces(
      pieces_.size(),
      [&](size_t k) {
        const Piece& p = pieces_[k];
        const uint32_t last = k + 1 < pieces_.size() ? pieces_[k + 1].first : n;
        ByteReader r(in.data(), in.size());
        bool sawUtf16 = false;
        JwwArcReader src(r, p.at.ver, &sawUtf16);
        src.restore(p.at);
        std::array<uint32_t, 8> next = p.before;
        JwwLeftEntities& L = left[k];
        for (uint32_t i = p.first; i < last; ++i) {
          const int kind = src.ReadEntityTag();
          const uint32_t idx = next[static_cast<size_t>(kind)]++;
          switch (kind) {
            case kJwwEntLine: src.ReadLine(L.line); L.extents.Add(L.line); break;
            case kJwwEntEnko: src.ReadEnko(L.enko); L.extents.Add(L.enko); break;
            case kJwwEntTen: src.ReadTen(L.ten); L.extents.Add(L.ten); break;
            case kJwwEntMoji:
              src.ReadMoji(s.Moji[idx]);
              L.extents.Add(s.Moji[idx]);
              break;
            case kJwwEntSunpo:
              src.ReadSunpo(L.sunpo);
              L.extents.Add(L.sunpo);
              if (L.sunpo.bSxfMode != 0) L.sxfSlots.push_back(i);
              break;
            case kJwwEntSolid: src.ReadSolid(L.solid); L.extents.Add(L.solid); break;
            default: src.ReadBlock(s.Block[idx]); break;
          }
          s.No[i] = {kind, static_cast<int32_t>(idx)};
          src.NextObject();
        }
        utf16[k] = sawUtf16 ? 1 : 0;
        L.extents.Prune();
      },
      [&](size_t k) { ReleaseBefore(k + 1 < pieces_.size() ? pieces_[k + 1].at.pos : end_); });

  // The ellipses of every piece wait for the points of all of them: most lie
  // inside and are never computed.
  for (size_t k = 0; k < pieces_.size(); ++k) {
    if (utf16[k]) ar.SawUtf16();
    if (k == 0) extents_ = std::move(left[k].extents);
    else extents_.Merge(std::move(left[k].extents));
    sxfSlots_.insert(sxfSlots_.end(), left[k].sxfSlots.begin(), left[k].sxfSlots.end());
  }
  extents_.Finish();
}

void JwwLeanCopy::WriteMainList(JwwArcWriter& ar, TJwwData& m, const JwwBlockNumbering& numbering) {
  if (!read_) throw IoError();
  const TJwwEntListRef s = m.MainList();
  const uint32_t n = count_;
  // Only slots deleted since the reading are allowed for.
  if (s.NoN < 0 || static_cast<uint32_t>(s.NoN) != n || s.No.size() < n) throw IoError();

  // The objects written, their count, and where the writer stands at every
  // piece: each object takes the next running index, after its class's own
  // the first time the class is written.
  const bool expand = ar.ExpandsSxf();
  std::vector<JwwArcWriter::State> at(pieces_.size());
  JwwArcWriter::State st = ar.state();
  auto object = [&](int cls) {
    int64_t& ci = st.classIdx[static_cast<size_t>(cls)];
    if (ci == 0) ci = st.running++;
    ++st.running;
  };
  int64_t count = 0;
  size_t nextSxf = 0, piece = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (piece < pieces_.size() && pieces_[piece].first == i) at[piece++] = st;
    const TEntJwwNo& sl = s.No[i];
    while (nextSxf < sxfSlots_.size() && sxfSlots_[nextSxf] < i) ++nextSxf;
    if (sl.EntType == kJwwEntDeleted) continue;
    if (!JwwLeftEntities::Left(sl.EntType) && !JwwSlotValid(s, sl)) continue;
    ++count;
    object(sl.EntType);
    if (sl.EntType == kJwwEntSunpo && expand && nextSxf < sxfSlots_.size() && sxfSlots_[nextSxf] == i) {
      // An older version has no SXF part: its lines and points become objects.
      count += 6;
      for (int cls : {1, 1, 3, 3, 3, 3}) object(cls);
    }
  }
  if (count > INT32_MAX) throw IoError();
  ar.WriteCount(static_cast<int32_t>(count));

  const std::span<const uint8_t> data = file_.span();
  file_.readAgain(pieces_.empty() ? end_ : pieces_[0].at.pos);
  released_ = pieces_.empty() ? end_ : pieces_[0].at.pos;
  // The buffers pieces are written into are used again: fresh memory costs
  // more than the writing.
  std::vector<std::vector<uint8_t>> out(pieces_.size());
  std::mutex poolMu;
  std::vector<std::vector<uint8_t>> pool;
  RunPieces(
      pieces_.size(),
      [&](size_t k) {
        const Piece& p = pieces_[k];
        const uint32_t last = k + 1 < pieces_.size() ? pieces_[k + 1].first : n;
        const size_t to = k + 1 < pieces_.size() ? pieces_[k + 1].at.pos : end_;
        ByteWriter buf;
        {
          std::lock_guard<std::mutex> lock(poolMu);
          if (!pool.empty()) {
            buf.buffer().swap(pool.back());
            pool.pop_back();
          }
        }
        buf.reserve((to - p.at.pos) + (to - p.at.pos) / 4 + 64);
        JwwArcWriter w(buf, ar.ver(), ar.srcVer(), ar.opt());
        w.restore(at[k]);
        ByteReader r(data);
        JwwArcReader src(r, p.at.ver);
        src.restore(p.at);
        OneOfEach one;
        const TJwwEntListRef o = one.Ref();
        for (uint32_t i = p.first; i < last; ++i) {
          const TEntJwwNo& sl = s.No[i];
          const int kind = src.ReadEntityTag();
          if (sl.EntType != kJwwEntDeleted && sl.EntType != kind) throw IoError();
          if (sl.EntType == kJwwEntDeleted || !JwwLeftEntities::Left(kind)) {
            src.SkipPayload(kind);
            if (sl.EntType != kJwwEntDeleted && JwwSlotValid(s, sl)) {
              const uint32_t bn =
                  kind == kJwwEntBlock ? numbering(s.Block[static_cast<size_t>(sl.EntNo)].nNumber) : 0;
              w.WriteEntity(s, kind, sl.EntNo, bn);
            }
          } else {
            switch (kind) {
              case kJwwEntLine: src.ReadLine(one.line[0]); break;
              case kJwwEntEnko: src.ReadEnko(one.enko[0]); break;
              case kJwwEntTen: src.ReadTen(one.ten[0]); break;
              case kJwwEntSunpo: src.ReadSunpo(one.sunpo[0]); break;
              default: src.ReadSolid(one.solid[0]); break;
            }
            w.WriteEntity(o, kind, 0, 0);
          }
          src.NextObject();
        }
        out[k] = std::move(buf.buffer());
      },
      [&](size_t k) {
        ar.out().pass(out[k].data(), out[k].size());
        out[k].clear();
        {
          std::lock_guard<std::mutex> lock(poolMu);
          pool.push_back(std::move(out[k]));
        }
        ReleaseBefore(k + 1 < pieces_.size() ? pieces_[k + 1].at.pos : end_);
      });
  ar.restore(st);
}

}  // namespace qm
