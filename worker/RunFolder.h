#pragma once
// File-system pieces of the worker that the form's logic stands on: the
// run's private bound-image folder, text files in the ANSI code page, the
// lookup of a file named in a Windows-style settings file, and the
// program's own path.
#include <string>
#include <vector>

// The bound-image folder of one run: a folder of its own (unique name, mode
// 0700) inside "TEMP" beside the worker, so two workers never touch each
// other's images; under the system's temporary folder when "TEMP" cannot be
// used.
struct RunFolder {
  std::u16string path;     // the private folder, with trailing separator; '' when none
  std::u16string tempDir;  // "TEMP" beside the worker when path lies in it, else ''
};

// appTemp: the "TEMP" folder beside the worker, without trailing separator.
// Where /proc tells this boot, the process-id namespace, the process id and
// its start time, the folder's name carries them, and the folders that
// earlier runs left there whose process is gone (one killed by SIGKILL) are
// removed first; a folder whose process cannot be proved gone (a live run,
// another machine's or namespace's, one named without them) is never touched.
RunFolder MakeRunFolder(const std::u16string& appTemp);
// A private folder (mode 0700) of its own under the system's temporary
// folder, named prefix, the process's mark as above and six random
// characters, for a program without a "TEMP" folder beside it; dead runs'
// folders of that prefix are removed first, as above. The signal handler below removes it as well.
RunFolder MakeTempRunFolder(const char* prefix);
// Takes the process's signals (qm::TakeProcessSignals) and adds to their
// clean-up the removal of the folder of the last MakeRunFolder or
// MakeTempRunFolder with what lies in it, folders in it down to eight
// levels (the programs write one), and "TEMP" when that leaves it empty.
// A folder is known to the clean-up only once this run made it, so another
// run's folder is never touched. For the program, not for a library user:
// called before its first thread.
void RemoveRunFolderOnSignals();
// The environment variable by which a launcher names to the worker the
// write end of a pipe (a descriptor number) on which the worker tells each
// file its writes make under a name, so that the launcher removes what a
// worker killed outright left. Each record: "T" (a temporary file) or "C"
// (an empty claim of the destination's name), a space, device, space,
// inode, space, the absolute path, then a NUL byte.
inline constexpr const char* kMadeFilesFdVariable = "QUILLMERE_MADE_FD";
// When the environment names such a pipe, from now on every file the
// writer makes under a name is told on it, as soon as it is made and
// before anything is written to it; the variable is then taken out of the
// environment. Called before the first write.
void TellMadeFiles();

// What that handler removes, removed now (async-signal-safe): for a program
// that ends by _Exit on a failure nothing else could take.
void RemoveRunFolderAtOnce();
// The signals of qm::EndingSignals() that come from outside (all but the
// faults a thread causes itself) held back on the calling thread (hold) or
// let through again. A program converting on another thread holds them on
// the rest, so they stop the conversion where it is instead of ending the
// process only after it has run on.
void HoldOutsideSignals(bool hold);
// Removes the private folder with whatever this run left in it, then the
// "TEMP" folder when it is empty. Safe on an empty RunFolder.
void RemoveRunFolder(RunFolder& f);

// Reads a text file in code page 932 line by line (CR LF, LF or CR end a
// line). False when the file cannot be read.
bool ReadAnsiLines(const std::u16string& path, std::vector<std::u16string>& lines);

// The drafting program's files name paths as on a Windows machine: with "\"
// separators and in any letter case. Gives the existing file that the name
// stands for: the name as it is when it exists, else the file found by
// taking "\" as a separator and matching each part without regard to letter
// case. '' when there is none (or more than one candidate at some level).
std::u16string FindFileNoCase(const std::u16string& path);

// The program's absolute path from argv[0], without resolving links, so a
// worker started through a link finds its settings beside the link.
std::u16string ProgramPath(const char* argv0);
