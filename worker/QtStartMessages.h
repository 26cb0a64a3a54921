#pragma once
// Qt's messages while it starts, held back. Where Qt then fails (a display
// that answered and then failed), the program's own one line is all that is
// said, not Qt's lines before it; once Qt is up, the held messages go on
// where Qt would have sent them, and later ones, a fatal one too, are Qt's
// own again.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <vector>

namespace qtstart {

struct Held {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

struct State {
  std::mutex mu;
  bool holding = false;
  std::vector<Held> held;
  QtMessageHandler before = nullptr;
  void (*onFatal)(void*) = nullptr;
  void* context = nullptr;
};

inline State& Get() {
  static State s;
  return s;
}

inline void Pass(QtMessageHandler before, QtMsgType type, const QMessageLogContext& c, const QString& text) {
  if (before != nullptr) before(type, c, text);
  else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, c, text)));
}

inline void OnMessage(QtMsgType type, const QMessageLogContext& c, const QString& text) {
  State& s = Get();
  if (type == QtFatalMsg && s.onFatal != nullptr) s.onFatal(s.context);
  {
    const std::lock_guard<std::mutex> lock(s.mu);
    if (s.holding && type != QtFatalMsg) {
      s.held.push_back({type, c.file, c.function, c.category, c.line, text});
      return;
    }
  }
  Pass(s.before, type, c, text);
}

// From now on until Release, Qt's messages are held; a fatal one calls
// onFatal(context) first (which may end the process, the held ones unsaid).
inline void Hold(void (*onFatal)(void*), void* context) {
  State& s = Get();
  {
    const std::lock_guard<std::mutex> lock(s.mu);
    s.holding = true;
    s.onFatal = onFatal;
    s.context = context;
  }
  s.before = qInstallMessageHandler(OnMessage);
}

// Qt is up: what was held goes on, in order, and from now on every message
// goes where it went before Hold, a fatal one to Qt's own end.
inline void Release() {
  State& s = Get();
  std::vector<Held> held;
  {
    const std::lock_guard<std::mutex> lock(s.mu);
    s.holding = false;
    s.onFatal = nullptr;
    held.swap(s.held);
  }
  qInstallMessageHandler(s.before);
  for (const Held& h : held) {
    const QMessageLogContext c(h.file.isEmpty() ? nullptr : h.file.constData(), h.line,
                               h.function.isEmpty() ? nullptr : h.function.constData(),
                               h.category.isEmpty() ? nullptr : h.category.constData());
    Pass(s.before, h.type, c, h.text);
  }
}

}  // namespace qtstart
