; The Windows installer of kelvane: both programs in one folder under
; Program Files, a shortcut in every account's Start menu that starts the
; dialog with --desktop, and uninstall.exe, which takes away everything the
; installer put there.
; The installer writes nothing into a user's own folder: kelvane.exe
; --desktop makes %APPDATA%\kelvane with its kelvane.ini on the first start
; of each account that runs it (app/win32/desktop_folder.h), so that the
; account that installs (an administrator, maybe another one) gets no
; folder it does not use, and every other account gets its own.
;
;   makensis -DVERSION=1.0.0.1 -DCOPYRIGHT="Copyright (c) ..." -DSTAGE=dir -DOUTFILE=setup.exe installer.nsi
;
; STAGE holds kelvane.exe, kelvane-cli.exe, kelvane.ini (the bytes a first
; start writes), the licence LICENSE.txt, which the licence page shows and
; the folder keeps, the licences of the libraries linked in
; (LICENSE-*.txt), and the help page help\kelvane.html, which F1 looks for
; beside kelvane.exe. Silent use:
; setup.exe /S [/D=C:\path], uninstall.exe /S.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "kelvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\kelvane"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${STAGE}\kelvane.ico"
!define MUI_UNICON "${STAGE}\kelvane.ico"
; The licence page shows the MIT licence the programs are granted under.
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

; The folder kelvane.exe --desktop makes for the account that runs it: the
; dialog reads kelvane.ini from the folder it is started in, and a user can
; change this one without an administrator.
!define USER_FOLDER "$APPDATA\${PRODUCT}"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "64 ビット版の Windows が必要です。"
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "kelvane"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\kelvane.exe"
  File "${STAGE}\kelvane-cli.exe"
  ; The keyword file a user's folder starts with, as the uninstaller's
  ; measure of an unchanged one. It is also what the dialog reads should
  ; the shortcut's start fail to enter the user's folder: it then stays in
  ; the shortcut's own folder, this one, and removes nothing.
  File "${STAGE}\kelvane.ini"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\LICENSE-*.txt"
  SetOutPath "$INSTDIR\help"
  File "${STAGE}\help\kelvane.html"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut starts in the folder the output path is set to, and
  ; --desktop moves the dialog on into the user's own. It goes into every
  ; account's Start menu, as the programs are there for every account: an
  ; administrator who installs for another user is not the one who starts it.
  SetShellVarContext all
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kelvane.exe" "--desktop" "$INSTDIR\kelvane.exe" 0
  SetShellVarContext current

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Whether two files hold the same bytes.
!macro SameFile A B RESULT
  Push "${A}"
  Push "${B}"
  Call un.SameFile
  Pop ${RESULT}
!macroend

Function un.SameFile
  Exch $1  ; B
  Exch
  Exch $0  ; A
  Push $2
  Push $3
  Push $5
  StrCpy $5 0
  ClearErrors
  FileOpen $2 "$0" r
  IfErrors done
  FileOpen $3 "$1" r
  IfErrors close_a
  StrCpy $5 1
  loop:
    ClearErrors
    FileReadByte $2 $0
    IfErrors end_of_a
    FileReadByte $3 $1
    IfErrors differ
    StrCmp $0 $1 loop differ
  end_of_a:
    ClearErrors
    FileReadByte $3 $1
    IfErrors close_b
  differ:
    StrCpy $5 0
  close_b:
    FileClose $3
  close_a:
    FileClose $2
  done:
  StrCpy $0 $5
  Pop $5
  Pop $3
  Pop $2
  ; Under the saved $0 lies the saved $1; the result takes $0's place.
  Exch
  Pop $1
  Exch $0
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  SetShellVarContext current

  ; The uninstalling account's keyword file goes only as its first start
  ; made it, the same bytes as the one beside the programs; a changed one,
  ; and any file the user put beside it, stay. Other accounts' folders are
  ; theirs, as are all their files on Linux when the package goes.
  ${If} ${FileExists} "${USER_FOLDER}\kelvane.ini"
    !insertmacro SameFile "${USER_FOLDER}\kelvane.ini" "$INSTDIR\kelvane.ini" $0
    ${If} $0 == 1
      Delete "${USER_FOLDER}\kelvane.ini"
    ${EndIf}
  ${EndIf}
  RMDir "${USER_FOLDER}"

  Delete "$INSTDIR\kelvane.exe"
  Delete "$INSTDIR\kelvane-cli.exe"
  Delete "$INSTDIR\kelvane.ini"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\LICENSE-*.txt"
  Delete "$INSTDIR\help\kelvane.html"
  RMDir "$INSTDIR\help"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
