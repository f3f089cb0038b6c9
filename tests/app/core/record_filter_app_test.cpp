// The application object over a main dialog of the test's own: the program
// this test is has no window, so it gives the one front-end call the core
// makes (DoModalMainDialog) itself and records it.
#include "app/core/record_filter_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvane {

namespace {
std::vector<std::string> g_dialogsShown;
}  // namespace

int DoModalMainDialog(const std::string& fileToOpen) {
  g_dialogsShown.push_back(fileToOpen);
  return 2;  // IDCANCEL: the only way the dialog ends
}

namespace {

// InitInstance shows the dialog once, with the file of the command line,
// and then gives false whatever the dialog's end code: the process ends.
TEST(RecordFilterAppTest, ShowsTheDialogOnceThenEnds) {
  for (const char* file : {"", "/home/u/thread.txt"}) {
    SCOPED_TRACE(file);
    g_dialogsShown.clear();
    CRecordFilterApp app;
    app.m_strFileToOpen = file;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(g_dialogsShown, std::vector<std::string>{file});
  }
  // The one application object starts with no file, and the dropped path
  // empty.
  EXPECT_TRUE(theApp.m_strFileToOpen.empty());
}

}  // namespace
}  // namespace kelvane
