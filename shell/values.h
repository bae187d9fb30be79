// The values that the shell shares with the run handlers, one set per program.
#pragma once
#include <memory>
#include <string>

#include "xml/document.h"

namespace qv::shell {

// Outcome handed to the timetabler through Quorvel.ini.
constexpr int kResultadoInicial = 0;
constexpr int kResultadoCompletado = 1;
constexpr int kResultadoSinEntrada = -1;

struct SharedValues {
    std::string FicheroXML;                     // last file chosen; a cancelled dialog keeps it
    std::unique_ptr<xml::Document> DocXML;      // the document of the current run
    int NumParametros = 0;                      // 2 in the timetabler's mode
    int ResultadoTransformacion = kResultadoInicial;

    // The timetabler's mode: one run, the outcome written to Quorvel.ini at the end. Set once,
    // when the window is made, from the command line.
    bool timetablerMode() const { return NumParametros == 2; }
};

}  // namespace qv::shell
