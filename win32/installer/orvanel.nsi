; The per-user installer of the Windows build, orvanel-setup.exe. It needs no administrator rights:
; the saver goes to the user's own programs folder, the settings to the user's keys. Built by the
; cross build with
;   makensis -DSCR=<orvanel.scr> -DDEMO=<folder of the demo pictures> -DOUTFILE=<setup.exe> orvanel.nsi
; "/S" installs or uninstalls silently.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include LogicLib.nsh

!define PRODUCT "Orvanel"
!define VERSION "1.2"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanel"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orvanel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Orvanel"
  SetOutPath "$INSTDIR"
  File "/oname=orvanel.scr" "${SCR}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The demo pictures, listed in a control.ini, only for a user who has no settings yet: an
  ; existing control.ini and the pictures beside it are the user's.
  ${IfNot} ${FileExists} "$APPDATA\Orvanel\control.ini"
    SetOutPath "$APPDATA\Orvanel"
    File "${DEMO}\sunset.bmp"
    File "${DEMO}\tiles.bmp"
    File "${DEMO}\stained.bmp"
    File "${DEMO}\lines.bmp"
    File "${DEMO}\poster.bmp"
    File "${DEMO}\control.ini"
  ${EndIf}

  ; The current screen saver, named by its short path as the Screen Saver settings write it. The
  ; one it replaces is kept for the uninstaller, unless that was Orvanel already.
  GetFullPathName /SHORT $0 "$INSTDIR\orvanel.scr"
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $1 != $0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver" $1
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $0

  ; The entry in the user's list of apps.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvanel.scr"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "ScreenSaver" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The saver setting goes back to what it was, but only while it still names this Orvanel (by
  ; the short path written, or the long one).
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "ScreenSaver"
  GetFullPathName /SHORT $2 "$INSTDIR\orvanel.scr"
  ${If} $0 != ""
  ${AndIf} $0 == $1
  ${OrIf} $0 == $2
  ${OrIf} $0 == "$INSTDIR\orvanel.scr"
    ReadRegStr $3 HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ${If} $3 == ""
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $3
    ${EndIf}
  ${EndIf}

  Delete "$INSTDIR\orvanel.scr"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; %APPDATA%\Orvanel (control.ini and the pictures, the demo ones too) stays: it is the user's.
SectionEnd
