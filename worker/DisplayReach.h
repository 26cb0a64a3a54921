#pragma once
// Whether the worker's window can be shown, told without starting Qt: a Qt
// that finds no display, or no plugin for the platform it is told to use,
// aborts the whole process, and one whose display never answers waits for
// good.
#include <functional>
#include <string>
#include <vector>

// The environment as the check reads it: a variable's value, or nullptr.
using EnvLookup = std::function<const char*(const char* name)>;

// "" when a window can be shown here: the platform Qt would use has its
// plugin installed and needs no display server, or its X display (DISPLAY)
// or Wayland socket answers the protocol's first exchange within a short
// time. Else why not, in a few words ("no display", ...).
// pluginFolders: the folders of Qt's platform plugins besides those the
// environment names (QT_QPA_PLATFORM_PLUGIN_PATH, QT_PLUGIN_PATH).
std::string WhyNoWindow(const EnvLookup& env, const std::vector<std::string>& pluginFolders);
// From the process's own environment, with Qt's installed plugin folder and
// the one beside the program.
std::string WhyNoWindow();
// The display that answered a check is kept connected until this is called,
// once Qt has its own connection: a server that resets when its last client
// leaves (Xvfb's default) must not reset in between. Safe from any thread.
void EndDisplayCheck();
