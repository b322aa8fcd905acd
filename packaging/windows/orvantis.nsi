; The Windows installer: the program folder into Program Files for every user of the machine,
; a Start-menu entry with the program's icon (and a desktop one if chosen), an uninstaller
; listed under Apps & features. Installing over an earlier version replaces it: its own
; uninstaller removes its files first, and the one entry stays one. Neither installing nor
; uninstalling goes on while ORVANTIS runs. /S installs silently. package.sh makes it:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0 -DFILE_VERSION=1.0.0.0 -DINSTALL_FILES=<nsh>
;     -DUNINSTALL_FILES=<nsh> -DSIZE_KB=<n> -DICON=<ico> -DHEADER_BITMAP=<bmp>
;     -DWELCOME_BITMAP=<bmp> -DLICENSE=<LICENSE.txt> -DOUTFILE=<setup.exe> orvantis.nsi

; A 64-bit installer: it runs where the 64-bit programs do, and Wine without 32-bit support
; runs it too.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define NAME "ORVANTIS"
!define PUBLISHER "The ORVANTIS developers"
!define URL "https://orvantis.org"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"
; Held by orvantis.exe while it runs (app/running_mark.h).
!define RUNNING_MUTEX "Global\ORVANTIS.running"

Name "${NAME} ${VERSION}"
BrandingText "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER_BITMAP}"
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER_BITMAP}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WELCOME_BITMAP}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
; The GPL asks for no acceptance: the page informs and goes on with "Next".
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceNote)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "Run" box: the installer runs elevated, and the program would run elevated with it.
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString LicenceNote ${LANG_SIMPCHINESE} "ORVANTIS 是自由软件。安装和使用它无需接受本许可证；许可证给予您复制、修改和分发它的权利。"
LangString LicenceNote ${LANG_ENGLISH} "ORVANTIS is free software. You need not accept this licence to install or use it: it gives you the right to copy, change and share it."
LangString ProgramSection ${LANG_SIMPCHINESE} "ORVANTIS（必需）"
LangString ProgramSection ${LANG_ENGLISH} "ORVANTIS (required)"
LangString DesktopSection ${LANG_SIMPCHINESE} "桌面快捷方式"
LangString DesktopSection ${LANG_ENGLISH} "Desktop shortcut"
LangString ProgramRunning ${LANG_SIMPCHINESE} "ORVANTIS 正在运行。请先关闭它，然后点击“重试”。"
LangString ProgramRunning ${LANG_ENGLISH} "ORVANTIS is running. Close it, then press Retry."
LangString EarlierNotRemoved ${LANG_SIMPCHINESE} "无法卸载之前安装的 ORVANTIS（位于 $R0）。"
LangString EarlierNotRemoved ${LANG_ENGLISH} "The earlier ORVANTIS in $R0 could not be uninstalled."

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright 2026 ${PUBLISHER}. GPL-3.0-or-later."
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "orvantis-${VERSION}-win64-setup.exe"

; Waits, with the user, until no ORVANTIS runs, and leaves "ended" on the stack; "running"
; if one still does (after Cancel, or at once when silent).
!macro PROGRAM_END_WAIT prefix
Function ${prefix}WaitForProgramEnd
  Push $0
  Push $1
  ${Do}
    ; A mutex another user holds cannot be opened, but is there all the same.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0 ?e'
    Pop $1
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
    ${ElseIf} $1 <> 5
      StrCpy $0 "ended"
      ${Break}
    ${EndIf}
    StrCpy $0 "running"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY retry
    ${Break}
    retry:
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro PROGRAM_END_WAIT ""
!insertmacro PROGRAM_END_WAIT "un."

Section "$(ProgramSection)" ProgramSection
  SectionIn RO
  ; Started while the pages were shown: the same wait.
  Call WaitForProgramEnd
  Pop $0
  ${If} $0 != "ended"
    SetErrorLevel 3
    Abort
  ${EndIf}
  ; An earlier version goes first, by its own uninstaller run in its folder, so that none of
  ; its files stays behind and its entry is replaced by this one.
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
  ${AndIf} ${FileExists} "$R0\uninstall.exe"
    ClearErrors
    ExecWait '"$R0\uninstall.exe" /S _?=$R0' $0
    ${If} ${Errors}
    ${OrIf} $0 <> 0
      MessageBox MB_OK|MB_ICONSTOP "$(EarlierNotRemoved)" /SD IDOK
      SetErrorLevel 4
      Abort
    ${EndIf}
    Delete "$R0\uninstall.exe"
    RMDir "$R0"
  ${EndIf}

  !include "${INSTALL_FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\orvantis.exe" "" "$INSTDIR\orvantis.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvantis.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(DesktopSection)" DesktopSection
  CreateShortCut "$DESKTOP\${NAME}.lnk" "$INSTDIR\orvantis.exe" "" "$INSTDIR\orvantis.exe" 0
SectionEnd

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; A desktop shortcut of the version installed now stays on an upgrade.
  ${If} ${FileExists} "$DESKTOP\${NAME}.lnk"
    !insertmacro SelectSection ${DesktopSection}
  ${EndIf}
  Call WaitForProgramEnd
  Pop $0
  ${If} $0 != "ended"
    SetErrorLevel 3
    Quit
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
  Call un.WaitForProgramEnd
  Pop $0
  ${If} $0 != "ended"
    SetErrorLevel 3
    Quit
  ${EndIf}
FunctionEnd

; Removes exactly what was installed, so that nothing else in the folder is lost.
Section "Uninstall"
  !include "${UNINSTALL_FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$DESKTOP\${NAME}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
