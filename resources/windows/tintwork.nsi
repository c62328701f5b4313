; The Windows installer: the folder that build-windows lays out, installed under
; Program Files with a Start-menu entry and an uninstaller.
;   makensis -DVERSION=x.y.z -DFILES=installed-files.nsh -DOUTFILE=setup.exe -DICON=file.ico tintwork.nsi
; FILES (written by build-windows) names every file installed: the installer puts
; exactly these there and the uninstaller removes exactly these, so a folder shared
; with other programs keeps theirs.
Unicode true
; A 64-bit installer for a 64-bit program; it also runs where Wine has no 32-bit part.
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "${FILES}"

!define UNINST "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwork"

Name "Tintwork"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tintwork"
InstallDirRegKey HKLM "${UNINST}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tintwork.exe"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE refuseTakenNames
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Tintwork will be removed from the folder below: only the files its installer put there. Your saved game stays in the registry (HKEY_CURRENT_USER\SOFTWARE\Tintwork), so that a later installation carries on with it."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tintwork"
VIAddVersionKey "FileDescription" "Tintwork setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 Tintwork developers"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Tintwork needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

; Sets $0 to the names of the installer's files that are in $INSTDIR and were not
; put there by it (an earlier Tintwork installed in the same folder put its own).
Function findTakenNames
  StrCpy $0 ""
  ReadRegStr $1 HKLM "${UNINST}" "InstallLocation"
  ${If} $1 != $INSTDIR
    !insertmacro TW_FIND_TAKEN_NAMES
  ${EndIf}
FunctionEnd

!define TAKEN_TEXT "The folder $INSTDIR already holds files of another program with the names of Tintwork's own:"

; On the folder page: another folder is chosen instead.
Function refuseTakenNames
  Call findTakenNames
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "${TAKEN_TEXT}$0$\r$\n$\r$\nPlease choose another folder."
    Abort
  ${EndIf}
FunctionEnd

Section "Tintwork"
  ; A silent install has no folder page: it stops, and touches nothing.
  Call findTakenNames
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "${TAKEN_TEXT}$0$\r$\n$\r$\nTintwork was not installed." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  !insertmacro TW_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\Tintwork.lnk" "$INSTDIR\tintwork.exe"
  WriteRegStr HKLM "${UNINST}" "DisplayName" "Tintwork"
  WriteRegStr HKLM "${UNINST}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST}" "Publisher" "Tintwork developers"
  WriteRegStr HKLM "${UNINST}" "DisplayIcon" "$INSTDIR\tintwork.exe"
  WriteRegStr HKLM "${UNINST}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINST}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST}" "NoRepair" 1
SectionEnd

; The players' saved games (each account's own registry key) and entry records
; stay: they are the players', not the installation's.
Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\Tintwork.lnk"
  !insertmacro TW_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST}"
  ; The player's own folder for entry records, where the game made it and left
  ; it empty.
  SetShellVarContext current
  RMDir "$LOCALAPPDATA\Tintwork"
  DetailPrint "Your saved game stays in the registry, under HKEY_CURRENT_USER\SOFTWARE\Tintwork."
SectionEnd
