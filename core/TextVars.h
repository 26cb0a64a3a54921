#pragma once
// The text variables ("%%" keys and their values, gMojiVar) that texts are
// expanded with: the REF_FILE entry of "Jw_win.jwf" beside the program names
// the file that holds them. The worker and the DXF export load them alike.
#include <string>
#include <vector>

namespace qm {

// How the files are reached. The reference file's name comes upper-cased,
// so find is what tells the file to open for a path sought ('' when none).
struct TextVarFiles {
  std::u16string appFolder;  // the program's folder, with its trailing separator
  std::u16string (*find)(const std::u16string& path) = nullptr;
  // The lines of a text file in the ANSI code page; false when unreadable.
  bool (*readLines)(const std::u16string& path, std::vector<std::u16string>& lines) = nullptr;
};

// gRefFileName from the REF_FILE entry of appFolder's "Jw_win.jwf"; left as
// it was when the file or the entry is missing.
void GetRefFileName(const TextVarFiles& f);

// Refills gMojiVar from the file gRefFileName names; a name without a folder
// is sought beside the drawing read last (gZumenPath), else in appFolder.
// Nothing happens while gRefFileName is empty.
void RefFileOpen(const TextVarFiles& f);

// The folder part of a path with its trailing separator ('/' or '\'); '' for
// a bare name.
std::u16string FolderPart(const std::u16string& path);

}  // namespace qm
