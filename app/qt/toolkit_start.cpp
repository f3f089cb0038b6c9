#include "app/qt/toolkit_start.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kelvane {
namespace {

// Qt's own (QGuiApplication, QApplication, QCoreApplication) and those of
// its X11 platform (xcb), which also takes -geometry, -title and -icon.
constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", true},        {"-platformpluginpath", true},
    {"-platformtheme", true},   {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowtitle", true},
    {"-qwindowicon", true},     {"-geometry", true},
    {"-title", true},           {"-icon", true},
    {"-display", true},         {"-name", true},
    {"-visual", true},          {"-session", true},
    {"-style", true},           {"-stylesheet", true},
    {"-qmljsdebugger", true},   {"-reverse", false},
    {"-testability", false},    {"-widgetcount", false},
    {"-nograb", false},         {"-dograb", false},
    {"-qdevel", false},
};

// A message of the toolkit held back while the guard lives, with what its
// context points to.
struct HeldMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString message;
};

QtMessageHandler g_previousHandler = nullptr;
MessageLanguage g_language = MessageLanguage::kEnglish;
std::vector<HeldMessage> g_held;

void Pass(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (g_previousHandler) {
    g_previousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
  }
}

void PassHeld() {
  for (const HeldMessage& held : g_held) {
    const QMessageLogContext context(held.file.isNull() ? nullptr : held.file.constData(), held.line,
                                     held.function.isNull() ? nullptr : held.function.constData(),
                                     held.category.isNull() ? nullptr : held.category.constData());
    Pass(held.type, context, held.message);
  }
  g_held.clear();
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    g_held.push_back({type, QByteArray(context.file), context.line, QByteArray(context.function),
                      QByteArray(context.category), message});
    return;
  }
  // The toolkit's last words here tell how to reinstall it, which is beside
  // the point: the lines held before them name the display it could not
  // reach.
  std::fputs(NoDisplayText(g_language), stderr);
  PassHeld();
  std::fflush(stderr);
  std::_Exit(kExitNoDisplay);
}

}  // namespace

std::span<const ToolkitOption> ToolkitCommandLineOptions() { return kToolkitOptions; }

const char* NoDisplayText(MessageLanguage language) {
  return language == MessageLanguage::kJapanese
             ? "kelvane: 表示するディスプレイがないため、ダイアログを表示できません。\n"
             : "kelvane: the dialog cannot be shown: there is no display to show it on\n";
}

ToolkitStartGuard::ToolkitStartGuard(MessageLanguage language) {
  g_language = language;
  g_previousHandler = qInstallMessageHandler(HoldOrEnd);
}

ToolkitStartGuard::~ToolkitStartGuard() {
  qInstallMessageHandler(g_previousHandler);
  PassHeld();
}

void EndProcessAtOnce(int status) {
  if (const QClipboard* clipboard = QGuiApplication::clipboard()) {
    if (clipboard->ownsClipboard() || clipboard->ownsSelection()) return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
  std::_Exit(status);
}

}  // namespace kelvane
