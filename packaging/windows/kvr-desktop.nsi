; The KVR Desktop installer for 64-bit Windows, made with Debian's nsis by scripts/pacotes-windows.sh:
;   makensis -DVERSAO=1.01 -DEXE=... -DLEIAME=... -DICONE=... -DLICENCA=... -DSAIDA=... kvr-desktop.nsi
; It installs for the current user alone, into a folder that user can write, because the program keeps
; its dictionaries in the Dic folder beside kvr-desktop.exe. Uninstalling never removes Dic.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

Name "KVR Desktop ${VERSAO}"
OutFile "${SAIDA}"
InstallDir "$LOCALAPPDATA\Programs\KVR Desktop"
InstallDirRegKey HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\KVR Desktop" "InstallLocation"
BrandingText "KVR Desktop ${VERSAO}"

VIProductVersion "${VERSAO}.0.0"
VIAddVersionKey /LANG=1046 "ProductName" "KVR Desktop"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do KVR Desktop"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=1046 "CompanyName" "KVR Desktop developers"
VIAddVersionKey /LANG=1046 "LegalCopyright" "Copyright (c) 2026 KVR Desktop developers (MIT)"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kvr-desktop.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LEIA-ME.txt"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCA}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\KVR Desktop"

Section "KVR Desktop"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=kvr-desktop.exe" "${EXE}"
  File "/oname=LEIA-ME.txt" "${LEIAME}"
  ; The dictionaries' folder; one left by an earlier installation keeps what it holds.
  CreateDirectory "$INSTDIR\Dic"
  WriteUninstaller "$INSTDIR\Desinstalar.exe"
  CreateShortCut "$SMPROGRAMS\KVR Desktop.lnk" "$INSTDIR\kvr-desktop.exe" "" "$INSTDIR\kvr-desktop.exe" 0
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayName" "KVR Desktop"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "Publisher" "KVR Desktop developers"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\kvr-desktop.exe"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
  WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\kvr-desktop.exe"
  Delete "$INSTDIR\LEIA-ME.txt"
  Delete "$INSTDIR\Desinstalar.exe"
  Delete "$SMPROGRAMS\KVR Desktop.lnk"
  DeleteRegKey HKCU "${CHAVE_DESINSTALAR}"
  ; Dic and the dictionaries in it stay; the program's folder goes only if nothing else is left in it.
  RMDir "$INSTDIR"
SectionEnd
