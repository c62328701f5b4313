; The Windows installer: the folder that build-windows lays out, installed under
; Program Files with a Start-menu entry and an uninstaller.
;   makensis -DVERSION=x.y.z -DAPPDIR=folder -DOUTFILE=setup.exe -DICON=file.ico tintwork.nsi
Unicode true
; A 64-bit installer for a 64-bit program; it also runs where Wine has no 32-bit part.
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

Name "Tintwork"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tintwork"
InstallDirRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwork" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tintwork.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tintwork"
VIAddVersionKey "FileDescription" "Tintwork setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 Tintwork developers"

!define UNINST "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwork"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Tintwork needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Section "Tintwork"
  SetOutPath "$INSTDIR"
  File /r "${APPDIR}\*.*"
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
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\*.wav"
  Delete "$INSTDIR\*.HLP"
  Delete "$INSTDIR\campaign.ini"
  Delete "$INSTDIR\README.txt"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST}"
SectionEnd
