#pragma once
// Between the worker program and its window module. The program has no Qt
// in it: it starts the conversion on a thread of its own at once and loads
// the module (and with it Qt) meanwhile, so Qt's start-up no longer comes
// before the conversion. Plain C types only: the module shares no state with
// the program but what passes here.
#include <cstddef>

extern "C" {

struct QmWorkerWindowHost {
  int version;            // kQmWorkerWindowVersion
  const char* programName;  // argv[0], for Qt
  void* context;
  // The window is up: the program no longer gives up waiting for it.
  void (*windowShown)(void* context);
  // Waits until the conversion has ended.
  void (*waitForRun)(void* context);
  // The log lines so far, in order, as UTF-16.
  size_t (*lineCount)(void* context);
  const char16_t* (*line)(void* context, size_t index, size_t* length);
  // Qt has failed for good (its fatal message, which would abort the
  // process): the program waits for the run and ends with its status,
  // without the window. Never returns.
  void (*platformFailed)(void* context);
};

// The module's entry: shows the window minimized, waits for the run, gives
// the window every log line, closes it. 0 when the window was shown.
typedef int (*QmWorkerWindowEntryFn)(const QmWorkerWindowHost* host);
}

inline constexpr int kQmWorkerWindowVersion = 2;
inline constexpr const char* kQmWorkerWindowEntry = "QmWorkerWindowRun";
inline constexpr const char* kQmWorkerWindowFile = "libQuillmereSubWindow.so";
