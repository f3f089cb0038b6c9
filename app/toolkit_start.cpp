#include "app/toolkit_start.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace kelvane {
namespace {

// Qt's own (QGuiApplication, QApplication, QCoreApplication) and those of
// its X11 platform (xcb), which also takes -geometry, -title and -icon.
constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", true},     {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowtitle", true},    {"-qwindowicon", true},   {"-geometry", true},
    {"-title", true},        {"-icon", true},               {"-display", true},       {"-name", true},
    {"-visual", true},       {"-session", true},            {"-style", true},         {"-stylesheet", true},
    {"-qmljsdebugger", true}, {"-reverse", false},          {"-testability", false},  {"-widgetcount", false},
    {"-nograb", false},      {"-dograb", false},            {"-qdevel", false},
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

CToolkitStartGuard::CToolkitStartGuard() { g_previousHandler = qInstallMessageHandler(EndOnFatal); }

CToolkitStartGuard::~CToolkitStartGuard() { qInstallMessageHandler(g_previousHandler); }

}  // namespace kelvane
