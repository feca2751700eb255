; The Windows installer of K-VOR-MZ-Vediv, built by ./scripts/windows with makensis:
;   makensis -DVERSION=3.18 -DICON=<kvor-mz.ico> -DFILES=<install list> \
;            -DUNFILES=<uninstall list> -DOUTFILE=<setup.exe> -DSIZE_KB=<size> kvor-mz.nsi
; It installs the deploy folder into Program Files\kvor-mz, adds Start menu entries for the
; window, a console for the command-line tool and the uninstaller, and registers the uninstaller
; with Windows. The uninstaller removes exactly the files the installer put there (the lists come
; from the same deploy folder) and leaves the user's settings (%APPDATA%\kvor-mz) and recordings
; (Documents), and anything else it finds in the program's folder.
; Silent: kvor-mz-<version>-setup.exe /S [/D=C:\other\folder], uninstall.exe /S.

; A 64-bit installer for the 64-bit program: it writes to the 64-bit Program Files and registry.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

!define PRODUCT "K-VOR-MZ-Vediv"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\kvor-mz"
!define MENU_DIR "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\kvor-mz"
InstallDirRegKey HKLM "Software\kvor-mz" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "run now" on the last page: started from the elevated installer, the program could write
; its settings into Program Files, where the operator's own runs would never look.
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; For every user of the machine: the Start menu entries go to the common Start menu.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_DIR}"
  CreateShortcut "${MENU_DIR}\${PRODUCT}.lnk" "$INSTDIR\kvor-mz.exe" "" "$INSTDIR\kvor-mz.exe" 0
  ; A console in the user's Documents folder with the tool on its path.
  CreateShortcut "${MENU_DIR}\${PRODUCT} command line.lnk" "$SYSDIR\cmd.exe" \
    '/K "set "PATH=$INSTDIR;%PATH%" & cd /d "%USERPROFILE%\Documents" & kvor-mz-cli --help"' \
    "$SYSDIR\cmd.exe" 0
  CreateShortcut "${MENU_DIR}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\kvor-mz" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kvor-mz.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Not /r: a file the installer did not put there stays, and so does its folder.
  RMDir "$INSTDIR"

  Delete "${MENU_DIR}\${PRODUCT}.lnk"
  Delete "${MENU_DIR}\${PRODUCT} command line.lnk"
  Delete "${MENU_DIR}\Uninstall ${PRODUCT}.lnk"
  RMDir "${MENU_DIR}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\kvor-mz"
SectionEnd
