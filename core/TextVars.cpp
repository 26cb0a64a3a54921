/*
 * Loads the text variables in two steps that share gRefFileName: GetRefFileName takes the name
 * from Jw_win.jwf, then RefFileOpen finds that file and fills gMojiVar with its key and value
 * pairs. The name must be set first, since RefFileOpen returns at once while it is empty. Both
 * reach the files through the callbacks in TextVarFiles.
 */
#include "core/TextVars.h"

#include "core/Func_2.h"
#include "core/UnitVal.h"

namespace qm {

namespace {

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// Blanks and control characters off both ends.
std::u16string Trim(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

bool StartsWith(const std::u16string& s, const std::u16string& p) {
  return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

std::u16string NamePart(const std::u16string& p) {
  for (size_t i = p.size(); i-- > 0;)
    if (IsSep(p[i])) return p.substr(i + 1);
  return p;
}

}  // namespace

std::u16string FolderPart(const std::u16string& p) {
  for (size_t i = p.size(); i-- > 0;)
    if (IsSep(p[i])) return p.substr(0, i + 1);
  return {};
}

void GetRefFileName(const TextVarFiles& f) {
  const std::u16string fn = f.appFolder + u"Jw_win.jwf";
  if (f.readLines == nullptr || !IsFile(fn)) return;
  std::vector<std::u16string> lines;
  if (!f.readLines(fn, lines)) return;
  for (const auto& line : lines) {
    const std::u16string s = Trim(UpperCaseLoc(line));
    if (StartsWith(s, u"END")) break;
    // The line is already upper-cased, and substr takes what follows the 10 characters matched:
    // "ref_file = a.txt" gives "A.TXT".
    if (StartsWith(s, u"REF_FILE =")) {
      gRefFileName = Trim(s.substr(10));
      break;
    }
    if (StartsWith(s, u"REF_FILE=")) {
      gRefFileName = Trim(s.substr(9));
      break;
    }
  }
}

void RefFileOpen(const TextVarFiles& f) {
  if (gRefFileName.empty()) return;
  std::u16string folder = FolderPart(gRefFileName);
  const std::u16string name = NamePart(gRefFileName);
  if (folder.empty()) folder = !gZumenPath.empty() ? FolderPart(gZumenPath) : f.appFolder;
  // Cleared before the file is sought, so a missing or unreadable one leaves no variables from an
  // earlier load.
  gMojiVarN = 0;
  gMojiVar.clear();
  if (f.find == nullptr || f.readLines == nullptr) return;
  const std::u16string path = f.find(folder + name);
  if (path.empty()) return;
  std::vector<std::u16string> lines;
  if (!f.readLines(path, lines)) return;
  for (const auto& line : lines) {
    const size_t tab = line.find(u'\t');
    if (tab == std::u16string::npos) continue;
    std::u16string key = line.substr(0, tab);
    std::u16string value = DeleteCtrlChars(line.substr(tab + 1));
    // A line "%%A", tab, "10" is kept; a key with a space in it or without the leading "%%" drops
    // its line.
    if (key.empty() || DeleteSpaces(key) != key || !StartsWith(key, u"%%")) continue;
    gMojiVar.push_back(TStr2List{std::move(key), std::move(value)});
    ++gMojiVarN;
  }
}

}  // namespace qm
