/*
 * Starts the window with the program description from qv::sigad.
 */
#include <windows.h>

#include "apps/win32/main_window.h"
#include "sigad/maltesor.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return qv::win32::runProgram(qv::sigad::program());
}
