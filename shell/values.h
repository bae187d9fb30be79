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
};

}  // namespace qv::shell
