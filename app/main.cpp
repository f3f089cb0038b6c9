// kelvane: the dialog. Drop a text file on it, type keywords one per line,
// press "実行".
#include <QApplication>

#include "app/application_identity.h"
#include "app/record_filter_app.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  kelvane::PrepareProcessForFileErrors();
  QApplication application(argc, argv);
  kelvane::SetApplicationIdentity();
  // InitInstance gives false: the dialog has ended and the process ends
  // with it, with no event loop after it.
  kelvane::theApp.InitInstance();
  return 0;
}
