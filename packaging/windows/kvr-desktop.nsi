; The KVR Desktop installer for 64-bit Windows, made with Debian's nsis by scripts/pacotes-windows.sh:
;   makensis -DVERSAO=1.01 -DVERSAO_WINDOWS=1.1.0.0 -DEXE=... -DLEIAME=... -DICONE=... -DLICENCA=... -DSAIDA=...
;     kvr-desktop.nsi
; It installs for the current user alone, into a folder that user can write, because the program keeps
; its dictionaries in the Dic folder beside kvr-desktop.exe. Uninstalling never removes Dic, and says so.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"

Name "KVR Desktop ${VERSAO}"
OutFile "${SAIDA}"
InstallDir "$LOCALAPPDATA\Programs\KVR Desktop"
InstallDirRegKey HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\KVR Desktop" "InstallLocation"
BrandingText "KVR Desktop ${VERSAO}"

; The uninstaller is written from the installer and carries the same version information: its
; description fits both. Windows shows the file version as four numbers, so both versions are those.
VIProductVersion "${VERSAO_WINDOWS}"
VIFileVersion "${VERSAO_WINDOWS}"
VIAddVersionKey /LANG=1046 "ProductName" "KVR Desktop"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalação e desinstalação do KVR Desktop ${VERSAO}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSAO_WINDOWS}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSAO_WINDOWS}"
VIAddVersionKey /LANG=1046 "CompanyName" "KVR Desktop developers"
VIAddVersionKey /LANG=1046 "LegalCopyright" "Copyright (c) 2026 KVR Desktop developers (MIT)"

Var DicMantida ; what the uninstaller's last page says of the Dic folder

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
!define MUI_UNCONFIRMPAGE_TEXT_TOP "O KVR Desktop será removido da pasta abaixo. A pasta Dic, com os seus dicionários, fica onde está."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The last page says where the dictionaries stayed (the folder's path comes first: it is what the user
; must find again).
!define MUI_FINISHPAGE_TEXT "$DicMantida$\r$\n$\r$\nO KVR Desktop foi desinstalado do seu computador. Clique em Concluir para fechar o desinstalador."
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "PortugueseBR"

!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\KVR Desktop"

Section "KVR Desktop"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=kvr-desktop.exe" "${EXE}"
  File "/oname=LEIA-ME.txt" "${LEIAME}"
  File "/oname=LICENCA.txt" "${LICENCA}"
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
  Delete "$INSTDIR\LICENCA.txt"
  Delete "$INSTDIR\Desinstalar.exe"
  Delete "$SMPROGRAMS\KVR Desktop.lnk"
  DeleteRegKey HKCU "${CHAVE_DESINSTALAR}"
  ; Dic and the dictionaries in it stay; the program's folder goes only if nothing else is left in it.
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\Dic\*.*"
    StrCpy $DicMantida "Os seus dicionários ficaram na pasta$\r$\n$INSTDIR\Dic$\r$\n(e as cópias guardadas, quando há, em Dic\anteriores)."
  ${Else}
    StrCpy $DicMantida "Não havia pasta Dic de dicionários em$\r$\n$INSTDIR."
  ${EndIf}
SectionEnd
