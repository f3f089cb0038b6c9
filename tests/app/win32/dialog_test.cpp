// The Windows dialog in this process, on a real display: its window and
// controls found as any program finds them (the thread's window of the
// dialog's caption, GetDlgItem with the control numbers), keys, characters
// and commands posted as the system would deliver them, drops handed over
// as the shell hands them, and every message box answered by the test. Each
// test runs the dialog's own modal loop; a script of steps runs from a timer
// inside it, one step each time the queue has run dry.
#include "app/win32/dialog_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/dialog_units.h"
#include "app/core/program_file.h"
#include "app/core/record_filter_app.h"
#include "app/win32/dialog_font.h"
#include "app/win32/help_page.h"
#include "drop_handle.h"
#include "fault_file_system.h"
#include "filter/status_text.h"
#include "platform/file_exception.h"
#include "platform/wide_string.h"
#include "res/dialog_template.h"
#include "test_support.h"

namespace kelvane {
namespace {

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return WideToUtf8(text);
}

// A message box the dialog has opened, as the user sees it.
struct Box {
  HWND window = nullptr;
  std::string title;
  std::string text;
  int defaultButton = 0;
  bool questionIcon = false;
  bool stopIcon = false;
  bool informationIcon = false;
};

BOOL CALLBACK CollectBoxChild(HWND child, LPARAM param) {
  auto& box = *reinterpret_cast<Box*>(param);
  wchar_t name[32] = {};
  GetClassNameW(child, name, static_cast<int>(std::size(name)));
  if (lstrcmpiW(name, L"Static") != 0) return TRUE;
  const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  if (icon != nullptr) {
    box.questionIcon |= icon == LoadIconW(nullptr, IDI_QUESTION);
    box.stopIcon |= icon == LoadIconW(nullptr, IDI_HAND);
    box.informationIcon |= icon == LoadIconW(nullptr, IDI_INFORMATION);
  } else {
    box.text += TextOf(child);
  }
  return TRUE;
}

struct BoxSearch {
  HWND dialog;
  HWND found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<BoxSearch*>(param);
  wchar_t name[32] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (window != search.dialog && IsWindowVisible(window) && lstrcmpW(name, L"#32770") == 0) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// The box open over the dialog, if any.
Box OpenBox(HWND dialog) {
  BoxSearch search{dialog, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&search));
  Box box;
  if (search.found == nullptr) return box;
  box.window = search.found;
  box.title = TextOf(search.found);
  // The default button is the one drawn as such.
  for (int id : {IDOK, IDYES, IDNO}) {
    const HWND button = GetDlgItem(search.found, id);
    if (button != nullptr && (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      box.defaultButton = id;
    }
  }
  EnumChildWindows(search.found, CollectBoxChild, reinterpret_cast<LPARAM>(&box));
  return box;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (lstrcmpW(name, L"#32770") == 0 && TextOf(window) == kDialogCaption) {
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
  }
  return TRUE;
}

// The dialog's window on this thread, found by its class and caption; null
// while there is none.
HWND DialogWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A control of the dialog by its number, or the dialog itself for 0.
HWND ControlOf(HWND dialog, int id) { return id == 0 ? dialog : GetDlgItem(dialog, id); }

// Each step is handed the dialog's window.
using Step = std::function<void(HWND)>;

// Runs the dialog modally with the steps run one by one from inside its loop,
// once its window is there. Steps left over when the dialog ends are not
// run; the test sees how many.
class Script {
 public:
  Script(Win32DialogWindow& dlg, std::vector<Step> steps) : m_dlg(dlg), m_steps(std::move(steps)) {}

  int Run() {
    s_current = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, OnTimer);
    const int result = m_dlg.DoModal();
    KillTimer(nullptr, timer);
    s_current = nullptr;
    return result;
  }
  std::size_t StepsRun() const { return m_next; }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    Script* script = s_current;
    if (script == nullptr || script->m_inStep) return;
    const HWND dialog = DialogWindow();
    if (dialog == nullptr) return;
    if (script->m_next == script->m_steps.size()) {
      // Every step done and the dialog still open: the test failed to end
      // it. Close it so that the test reports instead of hanging.
      ADD_FAILURE() << "the dialog was still open after the last step";
      PostMessageW(dialog, WM_CLOSE, 0, 0);
      return;
    }
    // A step that opens a box runs the box's loop, in which this timer goes
    // on firing: the next step answers the box.
    const std::size_t index = script->m_next++;
    script->m_inStep = true;
    const Step step = script->m_steps[index];
    script->m_inStep = false;
    script->m_again = false;
    step(dialog);
    if (script->m_again && s_current == script) script->m_next = index;
  }

 public:
  // Called by a step: run it again at the next tick instead of going on.
  static void Again() {
    if (s_current != nullptr) s_current->m_again = true;
  }

 private:
  static inline Script* s_current = nullptr;
  Win32DialogWindow& m_dlg;
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
  bool m_inStep = false;
  bool m_again = false;
};

// Waits, a tick at a time and for at most the given number of ticks, until
// the condition holds (the system may settle the focus a little later),
// then checks it.
Step Until(std::function<bool(HWND)> condition, const char* what, int ticks = 100) {
  auto left = std::make_shared<int>(ticks);
  return [condition, what, left](HWND d) {
    if (condition(d)) return;
    if (--*left > 0) {
      Script::Again();
      return;
    }
    ADD_FAILURE() << what;
  };
}

LPARAM KeyParam(UINT key, bool up) {
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  LPARAM param = 1 | static_cast<LPARAM>(scan) << 16;
  if (up) param |= static_cast<LPARAM>(3) << 30;
  return param;
}

// A key pressed and released on a control, as the system posts it.
Step Press(int control, UINT key) {
  return [control, key](HWND d) {
    const HWND target = GetDlgItem(d, control);
    SetFocus(target);
    PostMessageW(target, WM_KEYDOWN, key, KeyParam(key, false));
    PostMessageW(target, WM_KEYUP, key, KeyParam(key, true));
  };
}

// Alt+F4 as the system posts it: a system key, Alt held.
Step AltF4(int control) {
  return [control](HWND d) {
    const HWND target = GetDlgItem(d, control);
    SetFocus(target);
    const LPARAM alt = static_cast<LPARAM>(1) << 29;
    PostMessageW(target, WM_SYSKEYDOWN, VK_F4, KeyParam(VK_F4, false) | alt);
    PostMessageW(target, WM_SYSKEYUP, VK_F4, KeyParam(VK_F4, true) | alt);
  };
}

// Text typed into a control, a character at a time, as the system posts it.
Step Type(int control, std::wstring text) {
  return [control, text](HWND d) {
    const HWND target = GetDlgItem(d, control);
    SetFocus(target);
    for (const wchar_t c : text) PostMessageW(target, WM_CHAR, c, 1);
  };
}

Step Post(UINT message, WPARAM wParam = 0) {
  return [message, wParam](HWND d) { PostMessageW(d, message, wParam, 0); };
}

Step Check(std::function<void(HWND)> check) { return check; }

// Files dropped as the shell drops them on a control (0: the dialog's own
// area): the dialog owns the handle after.
Step Drop(int control, std::vector<std::wstring> files) {
  return [control, files](HWND d) {
    HWND target = ControlOf(d, control);
    // The shell gives the drop to the nearest window that takes files; the
    // controls take none, so it is the dialog's.
    while (target != nullptr && !(GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
      target = GetParent(target);
    }
    ASSERT_EQ(target, d);
    PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(testing::MakeDrop(files)), 0);
  };
}

// A fresh folder that the process works in while the object lives.
class WorkFolder {
 public:
  WorkFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    for (unsigned n = GetTickCount(); m_path.empty(); ++n) {
      const std::wstring candidate = std::wstring(base) + L"kelvane-dialog-" + std::to_wstring(n);
      if (CreateDirectoryW(candidate.c_str(), nullptr)) m_path = candidate;
    }
    GetCurrentDirectoryW(MAX_PATH + 1, base);
    m_previous = base;
    SetCurrentDirectoryW(m_path.c_str());
  }
  ~WorkFolder() {
    SetCurrentDirectoryW(m_previous.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  std::string operator/(const char* name) const { return WideToUtf8(m_path) + "\\" + name; }

 private:
  std::wstring m_path;
  std::wstring m_previous;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = _wfopen(Utf8ToWide(path).c_str(), L"wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = _wfopen(Utf8ToWide(path).c_str(), L"rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { g_droppedPath.clear(); }
  void TearDown() override { g_droppedPath.clear(); }
};

// The icon group's images as the system shares them: the same handles the
// dialog loads.
HICON LargeIcon() { return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)); }
HICON SmallIcon() {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

TEST_F(DialogTest, OpensAsTheTemplateSays) {
  Win32DialogWindow dlg;
  Script script(
      dlg, {Check([](HWND d) {
              EXPECT_EQ(TextOf(d), kDialogCaption);
              EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), kStatusDropFile);
              EXPECT_EQ(TextOf(GetDlgItem(d, IDC_KEYWORDS)), "");
              EXPECT_EQ(TextOf(GetDlgItem(d, IDC_RUN)), kRunButtonText);
              EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_KEYWORDS));
              // The client area is the template's size in the
              // dialog font's units.
              RECT units{0, 0, kDialogWidthUnits, kDialogHeightUnits};
              MapDialogRect(d, &units);
              RECT client;
              GetClientRect(d, &client);
              EXPECT_EQ(client.right, units.right);
              EXPECT_EQ(client.bottom, units.bottom);
              // Centred on the work area.
              RECT window;
              GetWindowRect(d, &window);
              MONITORINFO monitor{};
              monitor.cbSize = sizeof monitor;
              GetMonitorInfoW(MonitorFromWindow(d, MONITOR_DEFAULTTONEAREST), &monitor);
              EXPECT_LE(std::abs((window.left - monitor.rcWork.left) - (monitor.rcWork.right - window.right)), 1);
              EXPECT_LE(std::abs((window.top - monitor.rcWork.top) - (monitor.rcWork.bottom - window.bottom)), 1);
              // The icon's two images, each at its own size.
              const auto big = reinterpret_cast<HICON>(SendMessageW(d, WM_GETICON, ICON_BIG, 0));
              const auto small = reinterpret_cast<HICON>(SendMessageW(d, WM_GETICON, ICON_SMALL, 0));
              EXPECT_EQ(big, LargeIcon());
              EXPECT_EQ(small, SmallIcon());
              for (const auto& [icon, size] :
                   {std::pair{big, GetSystemMetrics(SM_CXICON)}, std::pair{small, GetSystemMetrics(SM_CXSMICON)}}) {
                ICONINFO info{};
                ASSERT_TRUE(GetIconInfo(icon, &info));
                BITMAP mask{};
                GetObjectW(info.hbmMask, sizeof mask, &mask);
                EXPECT_EQ(mask.bmWidth, size);
                DeleteObject(info.hbmMask);
                if (info.hbmColor) DeleteObject(info.hbmColor);
              }
              EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(d, WM_QUERYDRAGICON, 0, 0)), big);
            }),
            Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  EXPECT_EQ(script.StepsRun(), 2u);
  EXPECT_EQ(DialogWindow(), nullptr);
}

// Every status sentence shows whole in the status line as the dialog drew
// it: laid out as the static control lays its text out, in the control's
// own font and within its own rectangle, with no line cut off below. The
// face is the template's where the system has it, else the first Japanese
// face in which this holds (under Wine's own fonts, which have no ＭＳ Ｐ明朝,
// one of the system's Mincho faces).
TEST_F(DialogTest, EveryStatusSentenceShowsWhole) {
  Win32DialogWindow dlg;
  Script script(dlg, {Check([](HWND d) {
                        const HWND status = GetDlgItem(d, IDC_STATUS);
                        const auto font = reinterpret_cast<HFONT>(SendMessageW(status, WM_GETFONT, 0, 0));
                        ASSERT_NE(font, nullptr);
                        EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessageW(d, WM_GETFONT, 0, 0)));
                        RECT client;
                        GetClientRect(status, &client);
                        const HDC dc = GetDC(status);
                        const HGDIOBJ previous = SelectObject(dc, font);
                        wchar_t face[LF_FACESIZE] = {};
                        GetTextFaceW(dc, LF_FACESIZE, face);
                        for (const char* sentence : kStatusSentences) {
                          SCOPED_TRACE(sentence);
                          SetWindowTextW(status, Utf8ToWide(sentence).c_str());
                          const std::wstring text = Utf8ToWide(TextOf(status));
                          RECT needed{0, 0, client.right, 0};
                          DrawTextW(dc, text.c_str(), -1, &needed,
                                    DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_CALCRECT);
                          EXPECT_LE(needed.bottom, client.bottom) << "in " << WideToUtf8(face);
                          EXPECT_LE(needed.right, client.right) << "in " << WideToUtf8(face);
                        }
                        SelectObject(dc, previous);
                        ReleaseDC(status, dc);
                      }),
                      Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  EXPECT_EQ(script.StepsRun(), 2u);
}

// The faces are tried serif first, Debian's proportional Mincho among
// them, and the face chosen is the first in which the sentences show whole.
TEST(DialogFaceTest, TheChoiceIsTheFirstSerifFirstFaceThatShowsWhole) {
  const std::vector<std::wstring> candidates = DialogFaceCandidates();
  const auto mincho = std::find(candidates.begin(), candidates.end(), Utf8ToWide(kFallbackFontFace));
  ASSERT_NE(mincho, candidates.end()) << "fonts-ipafont-mincho is not installed";
  for (auto face = candidates.begin(); face != mincho; ++face) {
    EXPECT_EQ(face->find(L"Gothic"), std::wstring::npos) << WideToUtf8(*face);
    EXPECT_EQ(face->find(L"ゴシック"), std::wstring::npos) << WideToUtf8(*face);
  }
  const std::wstring chosen = ChooseDialogFace();
  const auto at = std::find(candidates.begin(), candidates.end(), chosen);
  ASSERT_NE(at, candidates.end()) << WideToUtf8(chosen);
  EXPECT_TRUE(StatusSentencesShowWhole(chosen));
  for (auto face = candidates.begin(); face != at; ++face) EXPECT_FALSE(StatusSentencesShowWhole(*face));
}

struct EndCase {
  const char* name;
  Step step;
};

// Every road that ends the dialog ends it with IDCANCEL, at once.
const EndCase kEndCases[] = {
    {"escape_in_the_box", Press(IDC_KEYWORDS, VK_ESCAPE)},
    {"ctrl_break_in_the_box", Press(IDC_KEYWORDS, VK_CANCEL)},
    {"escape_on_the_button", Press(IDC_RUN, VK_ESCAPE)},
    {"close_request", Post(WM_CLOSE)},
    {"close_in_the_window_menu", Post(WM_SYSCOMMAND, SC_CLOSE)},
    {"alt_f4_in_the_box", AltF4(IDC_KEYWORDS)},
    {"alt_f4_on_the_button", AltF4(IDC_RUN)},
    {"cancel_command", Post(WM_COMMAND, IDCANCEL)},
};

// ctest lists a case by its name, not by its bytes.
void PrintTo(const EndCase& endCase, std::ostream* out) { *out << endCase.name; }

class DialogEndTest : public DialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndTest, EndsWithCancel) {
  Win32DialogWindow dlg;
  HWND seen = nullptr;
  Script script(dlg, {Type(IDC_KEYWORDS, L"typed"),
                      [&seen](HWND d) {
                        seen = d;
                        EXPECT_EQ(TextOf(GetDlgItem(d, IDC_KEYWORDS)), "typed");
                      },
                      GetParam().step});
  EXPECT_EQ(script.Run(), IDCANCEL);
  EXPECT_EQ(script.StepsRun(), 3u);
  // The window is gone with the dialog.
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogEndTest, ::testing::ValuesIn(kEndCases), testing::CaseName());

TEST_F(DialogTest, EnterInTheBoxStartsALineAndRunsNothing) {
  Win32DialogWindow dlg;
  Script script(dlg, {[](HWND d) {
                        SetWindowTextW(GetDlgItem(d, IDC_STATUS), L"before");
                        SetFocus(GetDlgItem(d, IDC_KEYWORDS));
                        SendMessageW(GetDlgItem(d, IDC_KEYWORDS), EM_SETSEL, 0, 0);
                      },
                      Press(IDC_KEYWORDS, VK_RETURN), Check([](HWND d) {
                        EXPECT_EQ(TextOf(GetDlgItem(d, IDC_KEYWORDS)), "\r\n");
                        EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), "before");
                      }),
                      Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  EXPECT_EQ(script.StepsRun(), 4u);
}

TEST_F(DialogTest, TabMovesBetweenTheBoxAndTheButton) {
  Win32DialogWindow dlg;
  Script script(dlg, {Press(IDC_KEYWORDS, VK_TAB),
                      Until([](HWND d) { return GetFocus() == GetDlgItem(d, IDC_RUN); },
                            "Tab in the box did not move the focus to the button"),
                      Check([](HWND d) { EXPECT_EQ(TextOf(GetDlgItem(d, IDC_KEYWORDS)), ""); }),
                      [](HWND d) {
                        const HWND button = GetDlgItem(d, IDC_RUN);
                        PostMessageW(button, WM_KEYDOWN, VK_TAB, KeyParam(VK_TAB, false));
                        PostMessageW(button, WM_KEYUP, VK_TAB, KeyParam(VK_TAB, true));
                      },
                      Until([](HWND d) { return GetFocus() == GetDlgItem(d, IDC_KEYWORDS); },
                            "Tab on the button did not move the focus to the box"),
                      Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  EXPECT_EQ(script.StepsRun(), 6u);
}

// Enter and Space on the button, and a click, run: with nothing dropped the
// run finds no input and says so.
TEST_F(DialogTest, EnterSpaceAndClickOnTheButtonRun) {
  const struct {
    const char* name;
    Step step;
  } rows[] = {
      {"enter", Press(IDC_RUN, VK_RETURN)},
      {"space", Press(IDC_RUN, VK_SPACE)},
      {"click",
       [](HWND d) {
         PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_RUN, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_RUN)));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Win32DialogWindow dlg;
    Script script(dlg, {[](HWND d) { SetWindowTextW(GetDlgItem(d, IDC_STATUS), L"before"); }, row.step,
                        Check([](HWND d) { EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), kStatusDropFile); }),
                        Post(WM_CLOSE)});
    EXPECT_EQ(script.Run(), IDCANCEL);
    EXPECT_EQ(script.StepsRun(), 4u);
  }
}

TEST_F(DialogTest, DropsAnywhereTakeTheFirstFileAndASecondReplacesIt) {
  Win32DialogWindow dlg;
  Script script(dlg,
                {Type(IDC_KEYWORDS, L"kept"),
                 Drop(IDC_KEYWORDS, {L"Z:\\tmp\\あ logs\\first.txt", L"Z:\\tmp\\other.txt"}), Check([](HWND d) {
                   EXPECT_EQ(g_droppedPath, "Z:\\tmp\\あ logs\\first.txt");
                   EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), kStatusDropped);
                   EXPECT_EQ(TextOf(GetDlgItem(d, IDC_KEYWORDS)), "kept");
                   SetWindowTextW(GetDlgItem(d, IDC_STATUS), L"before");
                 }),
                 Drop(IDC_STATUS, {L"C:\\second.txt"}), Check([](HWND d) {
                   EXPECT_EQ(g_droppedPath, "C:\\second.txt");
                   EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), kStatusDropped);
                 }),
                 Drop(0, {L"C:\\third"}), Check([](HWND) { EXPECT_EQ(g_droppedPath, "C:\\third"); }), Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  EXPECT_EQ(script.StepsRun(), 8u);
}

// Where the zip and the installer put the help page: help\kelvane.html in
// the program's folder.
std::string HelpPageOfThisProgram() {
  const std::string program = ProgramFilePath();
  return program.substr(0, program.rfind('\\') + 1) + "help\\kelvane.html";
}

// What is at the help page's place beside the test program while the
// object lives; nothing is there before or after.
class HelpPageBesideTheProgram {
 public:
  enum class Kind { kNothing, kPage, kFolder };

  explicit HelpPageBesideTheProgram(Kind kind) : m_page(Utf8ToWide(HelpPageOfThisProgram())) {
    m_folder = m_page.substr(0, m_page.rfind(L'\\'));
    Remove();
    if (kind == Kind::kNothing) return;
    CreateDirectoryW(m_folder.c_str(), nullptr);
    if (kind == Kind::kFolder) {
      CreateDirectoryW(m_page.c_str(), nullptr);
      return;
    }
    WriteFile(HelpPageOfThisProgram(), "<!DOCTYPE html>\n<title>kelvane</title>\n");
  }
  ~HelpPageBesideTheProgram() { Remove(); }
  HelpPageBesideTheProgram(const HelpPageBesideTheProgram&) = delete;
  HelpPageBesideTheProgram& operator=(const HelpPageBesideTheProgram&) = delete;

 private:
  void Remove() {
    DeleteFileW(m_page.c_str());
    RemoveDirectoryW(m_page.c_str());
    RemoveDirectoryW(m_folder.c_str());
  }
  std::wstring m_page;
  std::wstring m_folder;
};

struct HelpCase {
  const char* name;
  HelpPageBesideTheProgram::Kind there;
  bool viewerOpens;  // what the viewer answers when it is asked
  bool viewerAsked;  // whether F1 asks it
  bool boxShown;
};

void PrintTo(const HelpCase& help, std::ostream* out) { *out << help.name; }

const HelpCase kHelpCases[] = {
    {"viewer_opens_the_page", HelpPageBesideTheProgram::Kind::kPage, true, true, false},
    {"no_viewer_opens_it", HelpPageBesideTheProgram::Kind::kPage, false, true, true},
    {"page_missing", HelpPageBesideTheProgram::Kind::kNothing, true, false, true},
    {"a_folder_in_its_place", HelpPageBesideTheProgram::Kind::kFolder, true, false, true},
};

class DialogHelpTest : public DialogTest, public ::testing::WithParamInterface<HelpCase> {};

// F1, from the box and from the button, opens the page in the viewer;
// where the page is missing or no viewer opens it, an information box owned
// by the dialog names the page, and the dialog stays open.
TEST_P(DialogHelpTest, F1OpensThePageOrNamesItInAnInformationBox) {
  const HelpCase& help = GetParam();
  const HelpPageBesideTheProgram page(help.there);
  for (const int control : {IDC_KEYWORDS, IDC_RUN}) {
    SCOPED_TRACE(control == IDC_KEYWORDS ? "in the box" : "on the button");
    std::vector<std::string> asked;
    Win32DialogWindow dlg(nullptr, DefaultFileSystem(), [&asked, &help](const std::string& p) {
      asked.push_back(p);
      return help.viewerOpens;
    });
    Box seen;
    Script script(dlg, {Press(control, VK_F1),
                        [&seen](HWND d) {
                          seen = OpenBox(d);
                          if (seen.window != nullptr) {
                            EXPECT_EQ(GetWindow(seen.window, GW_OWNER), d);
                            EXPECT_FALSE(IsWindowEnabled(d));
                            PostMessageW(seen.window, WM_COMMAND, IDOK, 0);
                          }
                        },
                        Check([](HWND d) {
                          EXPECT_EQ(OpenBox(d).window, nullptr);
                          EXPECT_TRUE(IsWindowEnabled(d));
                        }),
                        Post(WM_CLOSE)});
    EXPECT_EQ(script.Run(), IDCANCEL);
    EXPECT_EQ(script.StepsRun(), 4u);
    if (help.viewerAsked) {
      EXPECT_EQ(asked, std::vector<std::string>{HelpPageOfThisProgram()});
    } else {
      EXPECT_TRUE(asked.empty()) << asked.front();
    }
    if (!help.boxShown) {
      EXPECT_EQ(seen.window, nullptr) << seen.text;
      continue;
    }
    ASSERT_NE(seen.window, nullptr) << "F1 showed no box";
    EXPECT_EQ(seen.title, ProgramName(ProgramFilePath()));
    EXPECT_EQ(seen.text, "ヘルプ ページ \"" + HelpPageOfThisProgram() + "\" を開けません。");
    EXPECT_TRUE(seen.informationIcon);
    EXPECT_FALSE(seen.stopIcon);
    EXPECT_EQ(seen.defaultButton, IDOK);
  }
}

INSTANTIATE_TEST_SUITE_P(Help, DialogHelpTest, ::testing::ValuesIn(kHelpCases), testing::CaseName());

// The shell's answer taken for what it is: a page that is not there is not
// found through the seam, nor opened by the shell.
TEST(SystemViewerTest, AMissingPageIsNotOpened) {
  const WorkFolder dir;
  EXPECT_EQ(DefaultFileSystem().OpenForReading((dir / "kelvane.html").c_str()), nullptr);
  EXPECT_FALSE(OpenInSystemViewer(dir / "kelvane.html"));
}

// A log dropped in dir with its kelvane.ini and an output of its name
// already there, so that a run asks its question.
void PrepareRunWithAnOutput(const WorkFolder& dir) {
  WriteFile(dir / "thread.txt", "intro\n2009/10/18 a\nspam here\n2009/10/19 b\nkept\n");
  WriteFile(dir / "kelvane.ini", "// none\n");
  WriteFile(dir / "threadJ.txt", "old");
  g_droppedPath = dir / "thread.txt";
}

// The overwrite question of a real run: a box of the program's name with
// the question icon and Yes as the default; No keeps the file, Yes replaces it.
TEST_F(DialogTest, OverwriteQuestionNoThenYes) {
  const WorkFolder dir;
  PrepareRunWithAnOutput(dir);
  Win32DialogWindow dlg;
  std::vector<Box> boxes;
  const auto answer = [&boxes](int button) {
    return [&boxes, button](HWND d) {
      boxes.push_back(OpenBox(d));
      if (boxes.back().window != nullptr) PostMessageW(boxes.back().window, WM_COMMAND, button, 0);
    };
  };
  const Step run = Press(IDC_RUN, VK_RETURN);
  Script script(dlg, {Type(IDC_KEYWORDS, L"spam"), [](HWND d) { SetWindowTextW(GetDlgItem(d, IDC_STATUS), L"before"); },
                      run, answer(IDNO), Check([&dir](HWND d) {
                        EXPECT_EQ(ReadFile(dir / "threadJ.txt"), "old");
                        EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), "before");
                      }),
                      run, answer(IDYES), Check([&dir](HWND d) {
                        EXPECT_EQ(ReadFile(dir / "threadJ.txt"), "intro\r\n2009/10/19 b\r\nkept\r\n");
                        EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), kStatusFinished);
                      }),
                      Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  ASSERT_EQ(boxes.size(), 2u);
  for (const Box& box : boxes) {
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.title, ProgramName(ProgramFilePath()));
    EXPECT_EQ(box.text, kQuestionOverwrite);
    EXPECT_EQ(box.defaultButton, IDYES);
    EXPECT_TRUE(box.questionIcon);
  }
}

// While the question is open, a drop on the dialog is not taken: the run
// works on the path it started with. Once it is answered, drops are taken
// again.
// Escape never answers the question with Yes: Windows' Yes/No box has no
// Cancel and ignores it, and Wine's box takes it as No. Either way the old
// output stays and the status line keeps its text; an answer of No then
// ends a box still open.
TEST_F(DialogTest, EscapeNeverReplacesTheOutput) {
  const WorkFolder dir;
  PrepareRunWithAnOutput(dir);
  Win32DialogWindow dlg;
  const auto unchanged = [&dir](HWND d) {
    EXPECT_EQ(ReadFile(dir / "threadJ.txt"), "old");
    EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), "before");
  };
  Script script(dlg, {Type(IDC_KEYWORDS, L"spam"), [](HWND d) { SetWindowTextW(GetDlgItem(d, IDC_STATUS), L"before"); },
                      Press(IDC_RUN, VK_RETURN),
                      [](HWND d) {
                        const Box box = OpenBox(d);
                        ASSERT_NE(box.window, nullptr);
                        EXPECT_EQ(box.text, kQuestionOverwrite);
                        const HWND focus = GetFocus();
                        EXPECT_TRUE(focus == box.window || IsChild(box.window, focus));
                        PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, KeyParam(VK_ESCAPE, false));
                        PostMessageW(focus, WM_KEYUP, VK_ESCAPE, KeyParam(VK_ESCAPE, true));
                      },
                      unchanged,
                      [](HWND d) {
                        const Box box = OpenBox(d);
                        if (box.window != nullptr) PostMessageW(box.window, WM_COMMAND, IDNO, 0);
                      },
                      Check([&unchanged](HWND d) {
                        EXPECT_EQ(OpenBox(d).window, nullptr);
                        unchanged(d);
                      }),
                      Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  EXPECT_EQ(script.StepsRun(), 8u);
}

TEST_F(DialogTest, NoDropIsTakenWhileTheQuestionIsOpen) {
  const WorkFolder dir;
  PrepareRunWithAnOutput(dir);
  Win32DialogWindow dlg;
  Script script(dlg,
                {Press(IDC_RUN, VK_RETURN), Until([](HWND d) { return OpenBox(d).window != nullptr; }, "no question"),
                 [](HWND d) {
                   // The box disables the dialog; the shell hands the drop
                   // over all the same.
                   PostMessageW(d, WM_DROPFILES, reinterpret_cast<WPARAM>(testing::MakeDrop({L"C:\\other.txt"})), 0);
                 },
                 [&dir](HWND d) {
                   EXPECT_EQ(g_droppedPath, dir / "thread.txt");
                   PostMessageW(OpenBox(d).window, WM_COMMAND, IDNO, 0);
                 },
                 Drop(0, {L"C:\\after.txt"}), Check([](HWND d) {
                   EXPECT_EQ(g_droppedPath, "C:\\after.txt");
                   EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), kStatusDropped);
                 }),
                 Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  EXPECT_EQ(script.StepsRun(), 7u);
}

// A file handed over before the dialog opens is taken as a drop once it is.
TEST_F(DialogTest, FileToOpenIsTakenAsADrop) {
  Win32DialogWindow dlg;
  dlg.OpenDocumentFile("C:\\logs\\thread.txt");
  EXPECT_EQ(g_droppedPath, "");
  Script script(dlg, {Check([](HWND d) {
                        EXPECT_EQ(g_droppedPath, "C:\\logs\\thread.txt");
                        EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), kStatusDropped);
                      }),
                      Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
}

struct FailureCase {
  const char* name;
  testing::FileCall call;
  int osError;
  const char* file;  // the file the box names
  const char* kind;  // the sentence of the failure that follows its path
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

const FailureCase kFailureCases[] = {
    {"write", testing::FileCall::kWrite, ERROR_DISK_FULL, "threadJ.txt", kFileErrorDiskFull},
    {"read", testing::FileCall::kRead, ERROR_READ_FAULT, "kelvane.ini", kFileErrorGeneric},
    {"close", testing::FileCall::kClose, ERROR_DISK_FULL, "thread.txt", kFileErrorDiskFull},
};

class DialogFailureTest : public DialogTest, public ::testing::WithParamInterface<FailureCase> {};

// A read, write or close failure leaves the run: an error box of the
// program's name names the file's full path and the kind of failure, the
// status line keeps its text (the small output is written only as it
// closes, so its write failure comes at the end of the run), no output is
// left under its name, and the dialog stays open for the next run.
TEST_P(DialogFailureTest, ErrorBoxNamesTheFileAndTheDialogStaysOpen) {
  const FailureCase& failure = GetParam();
  const WorkFolder dir;
  WriteFile(dir / "thread.txt", "intro\n2009/10/18 a\nspam here\n2009/10/19 b\nkept\n");
  WriteFile(dir / "kelvane.ini", "spam\n");
  g_droppedPath = dir / "thread.txt";
  testing::FaultFileSystem files;
  files.FailCalls(failure.call, 0, failure.osError, testing::FaultFileSystem::kAll);
  Win32DialogWindow dlg(nullptr, files);
  Box seen;
  Script script(dlg, {Press(IDC_RUN, VK_RETURN),
                      [&seen](HWND d) {
                        seen = OpenBox(d);
                        if (seen.window != nullptr) PostMessageW(seen.window, WM_COMMAND, IDOK, 0);
                      },
                      Check([&files, &dir](HWND d) {
                        // The failed run wrote no outcome: the status line shows
                        // what it showed when the dialog opened.
                        EXPECT_EQ(TextOf(GetDlgItem(d, IDC_STATUS)), kStatusDropFile);
                        EXPECT_EQ(OpenBox(d).window, nullptr);
                        EXPECT_EQ(GetFileAttributesW(Utf8ToWide(dir / "threadJ.txt").c_str()), INVALID_FILE_ATTRIBUTES)
                            << "a failed run left an output";
                        files.Reset();
                      }),
                      // The next run goes as usual, with no output to ask about.
                      Press(IDC_RUN, VK_RETURN),
                      Until([](HWND d) { return TextOf(GetDlgItem(d, IDC_STATUS)) == kStatusFinished; }, "no outcome"),
                      Check([](HWND d) { EXPECT_EQ(OpenBox(d).window, nullptr) << "a question about no output"; }),
                      Post(WM_CLOSE)});
  EXPECT_EQ(script.Run(), IDCANCEL);
  ASSERT_NE(seen.window, nullptr) << "no error box";
  EXPECT_EQ(seen.title, ProgramName(ProgramFilePath()));
  EXPECT_TRUE(seen.stopIcon);
  EXPECT_EQ(seen.defaultButton, IDOK);
  EXPECT_NE(seen.text.find(dir / failure.file), std::string::npos) << seen.text;
  EXPECT_NE(seen.text.find(failure.kind), std::string::npos) << seen.text;
}

INSTANTIATE_TEST_SUITE_P(Failures, DialogFailureTest, ::testing::ValuesIn(kFailureCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
