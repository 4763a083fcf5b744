; The Windows installer: the programs in Program Files, a Start-menu entry for each program
; with a window, and an uninstaller listed under "Apps & features".
;   makensis -DVERSION=x.y.z -DFILES=folder -DOUTPUT=setup.exe ambrell.nsi
; A 64-bit installer for the 64-bit programs: it sees the 64-bit Program Files and registry.
Target amd64-unicode

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ambrell"
; Explorer's context menu of folders and of .jpg files; the uninstaller removes both keys.
!define FOLDER_VERB "Directory\shell\ambrell"
!define PICTURE_VERB "SystemFileAssociations\.jpg\shell\ambrell"
!define VERB_CAPTION "用 Morvane 缩小图片"

Name "ambrell ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\ambrell"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; For every user of the machine, as Program Files is.
Section "ambrell"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${FILES}/ambrell.exe"
  File "${FILES}/ambrell-shrink.exe"
  File "${FILES}/kestrin.exe"
  CreateDirectory "$SMPROGRAMS\ambrell"
  CreateShortcut "$SMPROGRAMS\ambrell\Morvane.lnk" "$INSTDIR\ambrell.exe"
  WriteRegStr HKCR "${FOLDER_VERB}" "" "${VERB_CAPTION}"
  WriteRegStr HKCR "${FOLDER_VERB}" "Icon" "$INSTDIR\ambrell.exe"
  WriteRegStr HKCR "${FOLDER_VERB}\command" "" '"$INSTDIR\ambrell.exe" "%1"'
  WriteRegStr HKCR "${PICTURE_VERB}" "" "${VERB_CAPTION}"
  WriteRegStr HKCR "${PICTURE_VERB}" "Icon" "$INSTDIR\ambrell.exe"
  WriteRegStr HKCR "${PICTURE_VERB}\command" "" '"$INSTDIR\ambrell.exe" "%1"'
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "ambrell ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Pellmoor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ambrell.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\ambrell\Morvane.lnk"
  RMDir "$SMPROGRAMS\ambrell"
  Delete "$INSTDIR\ambrell.exe"
  Delete "$INSTDIR\ambrell-shrink.exe"
  Delete "$INSTDIR\kestrin.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCR "${FOLDER_VERB}"
  DeleteRegKey HKCR "${PICTURE_VERB}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
