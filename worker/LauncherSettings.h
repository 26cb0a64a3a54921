#pragma once
// The launcher's settings file: 15 lines, one value each, read by both the
// launcher and the worker. Plain C++ so the worker can share it without Qt.
#include <cstdint>
#include <string>

// The values of the 15 lines, in file order, under the worker's field names.
struct TLauncherSettings {
  int32_t Fm1x = 50;   // 1: window left edge
  int32_t Fm1y = 50;   // 2: window top edge
  int32_t Fm1w = 480;  // 3: window width
  int32_t Fm1h = 480;  // 4: window height
  bool rb1 = true;     // 5: destination "デスクトップ"
  bool rb2 = false;    // 6: destination "マイドキュメント"
  bool rb3 = false;    // 7: destination "元ファイルのフォルダ"
  bool rb4 = false;    // 8: destination "指定フォルダ"
  bool rb5 = false;    // 9: destination "毎回指定"
  std::u16string ed1;  // 10: the fixed folder, as typed
  std::u16string lb1;  // 11: folder of the file last picked in the open dialog
  std::u16string lb2;  // 12: folder last chosen in ask-each-time mode
  int32_t Fidx = 1;    // 13: open dialog filter index
  std::u16string gstyle = u"Windows";  // 14: visual style name
  int32_t cb2 = 0;     // 15: charset choice (0 keep, 1 Shift-JIS, 2 UTF-16)
};

// The defaults that stand when there is no file; ownFolder (the program's
// own folder, with its trailing separator) is line 12's default.
TLauncherSettings LauncherSettingsDefaults(const std::u16string& ownFolder);

// Reads fn into s, which holds the defaults on entry. A missing file leaves
// s untouched; a short file gives empty lines (0, false, empty text) for the
// lines after its end; a read error keeps the values not yet read. Returns
// true when the file was there and read. Nothing is reported to the user.
bool ReadLauncherSettings(const std::u16string& fn, TLauncherSettings& s);

// Writes the 15 lines, CR LF each. The file is in code page 932; when a text
// line holds a character that code page cannot represent, the whole file is
// written as UTF-8 behind a byte-order mark instead, which the reader knows.
// The file is replaced atomically, so a failed write leaves the previous
// file as it was and no partial file behind. Returns false on failure.
bool WriteLauncherSettings(const std::u16string& fn, const TLauncherSettings& s);

// The exact bytes WriteLauncherSettings puts into the file.
std::string LauncherSettingsBytes(const TLauncherSettings& s);

// How the launcher writes a Boolean line and reads an integer line.
std::u16string BoolToText01(bool b);  // "1" or "0"
int32_t TextToInt(const std::u16string& s);
