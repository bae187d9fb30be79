/*
 * Starts the window with the program description from qv::ga.
 */
#include <windows.h>

#include "apps/win32/main_window.h"
#include "gestion_aula/ferrondo.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return qv::win32::runProgram(qv::ga::program());
}
