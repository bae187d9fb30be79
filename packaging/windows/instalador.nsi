; Installer of Ferrondo and Maltesor: puts the programs, their help and the guide into the
; timetabler's folder, where the timetabler starts them and reads Quorvel.ini.
; Built by scripts/build-windows.sh, which defines STAGE (the folder of the files to install),
; FILES (an include file that lists them) and OUTFILE.
Unicode true
; The programs are 64-bit: so is the installer, which also makes it runnable where they are.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

!define PRODUCT "Ferrondo y Maltesor"
!define UNINSTALLER "Desinstalar Ferrondo y Maltesor.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The timetabler is a 32-bit program: its usual place is the 32-bit program folder, which a
; 64-bit installer names $PROGRAMFILES32.
InstallDir "$PROGRAMFILES32\Quorvel"
RequestExecutionLevel admin
ShowInstDetails show

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Este asistente instala Ferrondo (Gestión Aula) y Maltesor (SIGAD), los conversores entre los archivos XML de los centros y las tablas de intercambio de Quorvel.$\r$\n$\r$\nCierre Quorvel antes de continuar."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Elija la carpeta donde está instalado Quorvel. Los conversores tienen que estar en ella: Quorvel los arranca desde su carpeta y lee allí el resultado (Quorvel.ini)."
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LEEME.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Leer la guía (LEEME.txt)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

Section "Conversores"
    SetOutPath "$INSTDIR"
    !define INSTALL_FILES
    !include "${FILES}"
    !undef INSTALL_FILES
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
SectionEnd

; Removes only what was installed: the folder is the timetabler's.
Section "Uninstall"
    !define REMOVE_FILES
    !include "${FILES}"
    !undef REMOVE_FILES
    Delete "$INSTDIR\${UNINSTALLER}"
SectionEnd
