#include "app/qt/toolkit_start.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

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

QtMessageHandler g_previousHandler = nullptr;

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (g_previousHandler) {
      g_previousHandler(type, context, message);
    } else {
      std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    }
    return;
  }
  // The toolkit's last words here tell how to reinstall it, which is beside
  // the point: the lines before them named the display it could not reach.
  std::fputs(kNoDisplayText, stderr);
  std::fflush(stderr);
  std::_Exit(kExitNoDisplay);
}

}  // namespace

std::span<const ToolkitOption> ToolkitCommandLineOptions() { return kToolkitOptions; }

ToolkitStartGuard::ToolkitStartGuard() { g_previousHandler = qInstallMessageHandler(EndOnFatal); }

ToolkitStartGuard::~ToolkitStartGuard() { qInstallMessageHandler(g_previousHandler); }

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
