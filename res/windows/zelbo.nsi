; The Windows installer: zelbo.exe with its README and licence texts, installed for the
; user who runs it, without administrator rights, under the user's own programs folder,
; with a Start-menu shortcut and an uninstaller listed among the user's programs.
; /S installs or uninstalls silently; /D=FOLDER (last, unquoted) chooses the folder.
; cmake/WindowsPackage.cmake makes it from the package's files:
;   makensis -DVERSION=X.Y.Z -DPACKAGE=<folder of the zip's files> -DOUTFILE=<setup.exe> zelbo.nsi

!ifndef VERSION | PACKAGE | OUTFILE
  !error "zelbo.nsi needs -DVERSION, -DPACKAGE and -DOUTFILE"
!endif

; A 64-bit installer, as zelbo.exe is a 64-bit program.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Murkwell Zelbo"
!define PUBLISHER "Murkwell"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MurkwellZelbo"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; Where a per-user program goes; an earlier installation's folder when there is one.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey LegalCopyright "${PUBLISHER}"

!include MUI2.nsh
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "zelbo" SectionProgram
  ClearErrors
  SetOutPath "$INSTDIR"
  File "${PACKAGE}\zelbo.exe"
  File "${PACKAGE}\zelbo.com"
  File "${PACKAGE}\README.md"
  SetOutPath "$INSTDIR\licences"
  File "${PACKAGE}\licences\*.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; A file that could not be written is skipped in a silent installation, which would
  ; then end as a success: stop instead (exit status 2), and register nothing.
  IfErrors 0 +2
    Abort "$INSTDIR cannot hold the program's files."

  ; The shortcut starts the program in its own folder, with no arguments.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zelbo.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KB, as makensis counted the files above.
  SectionGetSize ${SectionProgram} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes what the installer put there and nothing else: the settings the program keeps
; in Tarnwick.ini beside itself, or under %APPDATA%\murkwell-zelbo, stay for a later
; installation, and the folder goes only when nothing else is left in it.
Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\zelbo.exe"
  Delete "$INSTDIR\zelbo.com"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
