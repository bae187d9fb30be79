// AULAT: one ordinary room per aula, then the generic rooms that the first general element of
// conjuntoDeAulas describes (a name and a number, its first and second attributes). Both
// kinds share one list of codes.
#include <string>

#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"
#include "base/cp1252.h"
#include "base/error.h"
#include "base/text.h"

namespace qv::ga {
namespace {

// The width of AULAT's NOMBRE.
constexpr std::size_t kNombreAula = 80;

const tables::Layout kAulat = {
    {"ABREV", tables::Kind::Text, 10},      {"NOMBRE", tables::Kind::Text, static_cast<int>(kNombreAula)},
    {"EDIFICIO", tables::Kind::Text, 1},    {"MAXALUM", tables::Kind::Integer, 0},
    {"GA_GENERICA", tables::Kind::Text, 1},
};

// Generic rooms are a school's interchangeable places (a gym's courts, a yard), a handful of
// them: a count in the thousands is a slip of the keyboard, and one in the millions would write
// records for hours and a table past the 2 GB that dBase admits.
constexpr int kMaxAulasGenericas = 9999;

// base + k fitted into 10 characters: the tail from the 10th character on stays whole and
// the head shrinks to make room for it (all tail once it alone is 10 or longer).
std::string codigoGenerico(const std::string& base, int k) {
    const std::string c = base + std::to_string(k);
    const std::size_t largo = c.size();
    if (largo <= tables::kCodeWidth) return c;
    const std::size_t cola = largo - 9;
    const std::size_t cabeza = largo < 19 ? 19 - largo : 0;
    return c.substr(0, cabeza) + c.substr(largo - cola);
}

}  // namespace

void ExportarAulas(shell::BuildContext& ctx) {
    shell::OutputTable tabla(ctx, "AULAT", kAulat);
    tables::LocalCodes codigos(kVariante);

    std::size_t numero = 0;
    for (const xml::Node& aula : ctx.doc.selectNodes("/datosGHC/aulas/aula")) {
        ++numero;
        const std::string nombre = childText(aula, "nombre");
        // The timetable goes back to Gestión Aula naming each room by the name AULAT holds.
        const std::string nombreUtf8 = childTextUtf8(aula, "nombre");
        const bool cortado = nombre.size() > kNombreAula;
        if (cortado || cp1252ToUtf8(nombre) != nombreUtf8)
            ctx.report.note(ctx.placeOf(aula, numero) + ": su nombre " + base::quoted(base::shortened(nombreUtf8)) +
                            (cortado ? " no cabe en los " + std::to_string(kNombreAula) + " caracteres de AULAT"
                                     : " lleva caracteres que las tablas no guardan") +
                            ", y el horario volverá a Gestión Aula con otro nombre de aula, que no reconocerá.");
        tabla.append();
        tabla.set("ABREV", codigos.allocate(trimControls(leftOf(nombre, tables::kCodeWidth))));
        tabla.set("NOMBRE", nombre);
        tabla.set("GA_GENERICA", "N");
        tabla.post();
        tabla.noteCode(codigos.allocator(), nombre);
    }

    const xml::Node general = ctx.doc.selectSingleNode("/datosGHC/conjuntoDeAulas/general");
    if (general) {
        // Taken by position, as they stand in the start tag, whatever their names. A missing
        // value is an empty text, and an empty count is no number.
        const std::string base = general.attributeValue(0).value_or("");
        ctx.at(general, 1);
        const std::string texto = general.attributeValue(1).value_or("");
        const int cuantas = toWholeNumber(texto);
        if (cuantas > kMaxAulasGenericas)
            throw ValueError("'" + base::shortened(cp1252ToUtf8(trimControls(texto))) +
                             "' no es un número de aulas genéricas válido: como mucho " +
                             std::to_string(kMaxAulasGenericas));
        for (int k = 1; k <= cuantas; ++k) {
            tabla.append();
            tabla.set("ABREV", codigos.allocate(trimControls(codigoGenerico(base, k))));
            tabla.set("NOMBRE", base);
            tabla.set("GA_GENERICA", "S");
            tabla.post();
            tabla.noteCode(codigos.allocator(), base);
        }
    }
    tabla.finish();
}

}  // namespace qv::ga
