/*
 * Turns the launcher's settings into fifteen lines of text and back, each tied to its field by
 * position alone. Reading looks for a byte-order mark, splits the bytes at line endings and
 * decodes each line in the encoding found. Writing builds the whole file in memory first, so that
 * one text unfit for the code page can switch all lines to UTF-8, and then replaces the file in
 * one step.
 */
#include "worker/LauncherSettings.h"

#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"

namespace {

constexpr int kLineCount = 15;
constexpr uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};

// Splits at CR LF, LF or a lone CR; a last line without an ending counts.
std::vector<std::vector<uint8_t>> SplitLines(const std::vector<uint8_t>& bytes, size_t from) {
  std::vector<std::vector<uint8_t>> lines;
  std::vector<uint8_t> cur;
  size_t i = from;
  // True while bytes have been read since the last ending: "1\r\n2" gives two lines, but "1\r\n"
  // gives one, with no empty line after it.
  bool open = false;
  while (i < bytes.size()) {
    uint8_t b = bytes[i++];
    if (b == 0x0D || b == 0x0A) {
      if (b == 0x0D && i < bytes.size() && bytes[i] == 0x0A) ++i;
      lines.push_back(std::move(cur));
      cur.clear();
      open = false;
    } else {
      cur.push_back(b);
      open = true;
    }
  }
  if (open) lines.push_back(std::move(cur));
  return lines;
}

// Tested by a round trip: a character that does not survive the way to bytes and back leaves the
// strings unequal.
bool FitsAnsi(const std::u16string& s) {
  qm::TBytes b;
  qm::StrToAnsiBytes(s, b);
  return qm::AnsiBytesToStr(b) == s;
}

bool HasLineBreak(const std::u16string& s) {
  return s.find(u'\r') != std::u16string::npos || s.find(u'\n') != std::u16string::npos;
}

}  // namespace

std::u16string BoolToText01(bool b) { return b ? u"1" : u"0"; }

int32_t TextToInt(const std::u16string& s) { return qm::StrToInt0(s); }

TLauncherSettings LauncherSettingsDefaults(const std::u16string& ownFolder) {
  TLauncherSettings s;
  // The other defaults are the struct's own initializers.
  s.lb2 = ownFolder;
  return s;
}

bool ReadLauncherSettings(const std::u16string& fn, TLauncherSettings& s) {
  if (!qm::IsFile(fn)) return false;
  std::vector<uint8_t> bytes;
  if (!qm::ReadFileBytes(qm::ToNative(fn), bytes, uint64_t(1) << 24)) return false;

  // A file that had to keep characters code page 932 lacks is UTF-8 behind a
  // byte-order mark; line 1 is a number, so an ANSI file never starts so.
  const bool utf8 = bytes.size() >= 3 && bytes[0] == kBom[0] && bytes[1] == kBom[1] && bytes[2] == kBom[2];
  const auto raw = SplitLines(bytes, utf8 ? 3 : 0);
  // Sized to fifteen whatever the file holds, so the fixed indexes below stay in range; a
  // sixteenth line is ignored.
  std::vector<std::u16string> line(kLineCount);
  for (size_t i = 0; i < raw.size() && i < static_cast<size_t>(kLineCount); ++i) {
    if (utf8) {
      line[i] = qm::FromNative(std::string(raw[i].begin(), raw[i].end()));
    } else {
      line[i] = qm::AnsiBytesToStr(raw[i]);
    }
  }

  // This order must match the array in LauncherSettingsBytes, or values land in the wrong fields.
  s.Fm1x = TextToInt(line[0]);
  s.Fm1y = TextToInt(line[1]);
  s.Fm1w = TextToInt(line[2]);
  s.Fm1h = TextToInt(line[3]);
  s.rb1 = qm::TextToBool(line[4]);
  s.rb2 = qm::TextToBool(line[5]);
  s.rb3 = qm::TextToBool(line[6]);
  s.rb4 = qm::TextToBool(line[7]);
  s.rb5 = qm::TextToBool(line[8]);
  s.ed1 = line[9];
  s.lb1 = line[10];
  s.lb2 = line[11];
  s.Fidx = TextToInt(line[12]);
  s.gstyle = line[13];
  s.cb2 = TextToInt(line[14]);
  return true;
}

std::string LauncherSettingsBytes(const TLauncherSettings& s) {
  // A value with a line break would push every later line out of place;
  // such a value cannot be kept, the other fourteen can.
  auto text = [](const std::u16string& v) { return HasLineBreak(v) ? std::u16string() : v; };
  const std::u16string lines[kLineCount] = {
      qm::IntStr(s.Fm1x), qm::IntStr(s.Fm1y), qm::IntStr(s.Fm1w), qm::IntStr(s.Fm1h),
      BoolToText01(s.rb1), BoolToText01(s.rb2), BoolToText01(s.rb3), BoolToText01(s.rb4),
      BoolToText01(s.rb5), text(s.ed1), text(s.lb1), text(s.lb2), qm::IntStr(s.Fidx),
      text(s.gstyle), qm::IntStr(s.cb2)};

  bool ansi = true;
  for (const auto& l : lines) ansi = ansi && FitsAnsi(l);

  std::string out;
  if (!ansi) out.assign(reinterpret_cast<const char*>(kBom), 3);
  for (const auto& l : lines) {
    if (ansi) {
      qm::TBytes b;
      qm::StrToAnsiBytes(l, b);
      out.append(b.begin(), b.end());
    } else {
      out += qm::ToNative(l);
    }
    out += "\r\n";
  }
  return out;
}

bool WriteLauncherSettings(const std::u16string& fn, const TLauncherSettings& s) {
  const std::string bytes = LauncherSettingsBytes(s);
  return qm::WriteFileAtomic(qm::ToNative(fn),
                             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                             qm::Replace::Yes);
}
