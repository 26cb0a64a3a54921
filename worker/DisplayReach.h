#pragma once
// Whether the worker's window can be shown, told without starting Qt: a Qt
// that finds no display aborts the whole process, and the conversion with it.
#include <functional>
#include <string>

// The environment as the check reads it: a variable's value, or nullptr.
using EnvLookup = std::function<const char*(const char* name)>;

// "" when a window can be shown here: QT_QPA_PLATFORM names a platform that
// needs no display server, or the X display (DISPLAY) or Wayland socket
// that Qt would use can be reached. Else why not, in a few words ("no
// display", ...). A platform it does not know is left to Qt.
std::string WhyNoWindow(const EnvLookup& env);
std::string WhyNoWindow();  // from the process's own environment
