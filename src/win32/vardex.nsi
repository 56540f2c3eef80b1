; The installer, for administrators who deploy software: vardex.exe with its README in Program
; Files, a Start menu entry for every user, and an uninstaller; /S installs and uninstalls
; without a word. Each user's servers stay in that user's %APPDATA%\Vardex (the program's folder
; is not writable there), which the uninstaller leaves alone.
; makensis -DVERSION=x.y.z -DSTAGE=<folder of the files> -DICON=<vardex.ico> -DOUTFILE=<setup.exe>
Target amd64-unicode
SetCompressor /SOLID lzma

Name "Vardex ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Vardex"
RequestExecutionLevel admin
LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 ProductName "Vardex"
VIAddVersionKey /LANG=2052 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 FileVersion "${VERSION}"
VIAddVersionKey /LANG=2052 FileDescription "Vardex ${VERSION} 安装程序"
!pragma warning disable 9100  ; the project names no copyright line

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vardex"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\vardex.exe"
  File "${STAGE}\README.md"
  ; Tells the program that its folder is an installation: data goes to %APPDATA% even when an
  ; administrator, who can write here, runs it.
  FileOpen $0 "$INSTDIR\vardex.installation" w
  FileClose $0
  SetOutPath "$INSTDIR\docs"
  File "${STAGE}\docs\*.png"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vardex.lnk" "$INSTDIR\vardex.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vardex"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vardex.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Vardex.lnk"
  Delete "$INSTDIR\vardex.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\vardex.installation"
  Delete "$INSTDIR\docs\*.png"
  RMDir "$INSTDIR\docs"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
