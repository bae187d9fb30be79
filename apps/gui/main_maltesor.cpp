/*
 * Starts the maltesor window and exits with the status runProgram returns.
 */
#include "apps/gui/tmform.h"

int main(int argc, char** argv) { return qv::gui::runProgram(qv::gui::maltesor(), argc, argv); }
