#pragma once
// The launcher's own helpers: destination naming, the worker's launch time,
// and the small path operations the form needs. No Qt here.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

// name itself when nothing of that name exists, else the first free variant
// "base~n.ext" for n = 1 .. 99999; when all are taken, the one with 99999
// (which then exists: the caller must not treat it as free).
std::u16string UniqueFileName(const std::u16string& name);
std::u16string UniqueFileNameWith(const std::u16string& name,
                                  const std::function<bool(const std::u16string&)>& exists);

// True when anything (file, folder, even a dangling link) has this name.
bool PathTaken(const std::u16string& path);

// Removes what a worker said it made (its records, as TellMadeFiles in
// worker/RunFolder.h gives them) and left behind once it is gone: a name
// goes only while it still leads to the very file it said (device and
// inode, a regular file), a claim only while it is still empty and has no
// other name. Any other file at those names stays. Gives how many names it
// removed.
int RemoveFilesMade(const std::string& records);

// The worker's launch time: days since 30 December 1899 and the time of day
// as the fraction, with '.' and exactly 8 decimals, truncated so the text is
// never later than the clock it was read from.
std::u16string LaunchTimeText(int64_t daysSince18991230, int64_t msecOfDay);
std::u16string NowLaunchTimeText();

// The part after the last '/', the part up to and including it, and the
// extension of the last part (from its last '.', dot included; '' when none).
std::u16string FileNamePart(const std::u16string& path);
std::u16string FolderPart(const std::u16string& path);
std::u16string ExtensionPart(const std::u16string& path);
std::u16string WithoutExtension(const std::u16string& path);

// path with '/' appended unless it already ends in one.
std::u16string AddSlash(const std::u16string& path);

// path made absolute against cwd; a leading "./" is dropped.
std::u16string AbsolutePath(const std::u16string& path, const std::u16string& cwd);

// The settings file of an executable: its path with the extension ".dat".
std::u16string SettingsPathOf(const std::u16string& exePath);

// Whether the launcher takes a file: its extension, upper-cased, is ".JWW".
bool IsJwwName(const std::u16string& path);
