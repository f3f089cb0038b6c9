# The main dialog's template IDD_RECORDFILTER_DIALOG, in one table: its ids,
# caption, font, client size and controls, in dialog units, in template
# order (which is also the tab order). The build writes from it both the
# C++ header res/dialog_template.h (from dialog_template.h.in), which both
# dialogs are compiled with, and the Windows resource script (kelvane.rc.in),
# so that no number or text of the template is written twice.
#
# A text stands without quotes and holds no quote and no backslash, which
# C++ and the resource compiler would read differently; a rectangle is
# "x, y, cx, cy".

set(RES_IDD_RECORDFILTER_DIALOG 102)
set(RES_IDC_KEYWORDS 1000)
set(RES_IDC_RUN 1001)
set(RES_IDC_STATUS 1002)
set(RES_IDR_MAINFRAME 128)

set(RES_kDialogCaption "KelvaneVer1.1Hello")

# The template's face, then the faces taken where it is missing.
set(RES_kDialogFontFace "ＭＳ Ｐ明朝")
set(RES_kFallbackFontFace "IPAPMincho")
set(RES_kDialogFontPoints 11)
# Normal weight, not italic, the default character set.
set(RES_kDialogFontWeight 0)
set(RES_kDialogFontItalic 0)
set(RES_kDialogFontCharset 1)

set(RES_kDialogWidthUnits 84)
set(RES_kDialogHeightUnits 125)

set(RES_kStatusRect "7, 7, 70, 21")
set(RES_kKeywordsRect "7, 38, 69, 63")
set(RES_kRunRect "15, 104, 50, 14")

set(RES_kRunButtonText "実行")

# The window styles of the template. The toolkit build gets the same
# behaviour from its own window flags.
# WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
set(RES_kDialogStyle 0x90C800C0)
# WS_EX_APPWINDOW | WS_EX_ACCEPTFILES
set(RES_kDialogExStyle 0x00040010)
# WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT
set(RES_kStatusStyle 0x50020000)
# WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_MULTILINE |
# ES_AUTOVSCROLL | ES_WANTRETURN
set(RES_kKeywordsStyle 0x50811044)
# WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON
set(RES_kRunStyle 0x50010001)

# Every resource of the program is Japanese (LANG_JAPANESE, SUBLANG_DEFAULT).
set(RES_kResourceLanguage 0x0411)

# The large-icon size (SM_CXICON x SM_CYICON) the icon is loaded and
# painted at.
set(RES_kLargeIconSize 32)

foreach(text IN ITEMS kDialogCaption kDialogFontFace kFallbackFontFace kRunButtonText)
  if(RES_${text} MATCHES "[\"\\\\]")
    message(FATAL_ERROR "res/dialog_template.cmake: ${text} holds a quote or a backslash")
  endif()
endforeach()

set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/dialog_template.h.in)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dialog_template.h.in
               ${PROJECT_BINARY_DIR}/generated/res/dialog_template.h @ONLY)
add_library(kelvane_dialog_template INTERFACE)
target_include_directories(kelvane_dialog_template INTERFACE ${PROJECT_BINARY_DIR}/generated)
