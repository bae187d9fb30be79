// DIASHORAST: one record per tramo of every marcoHorario, the slot in the timetabler's terms
// (day from 1, period, names, times, minutes) and, in the GA_ fields, as the file gave it.
#include <string>
#include <vector>

#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"
#include "base/cp1252.h"

namespace qv::ga {
namespace {

const tables::Layout kDiashorast = {
    {"DIHO", tables::Kind::Text, 10},        {"CODDIHO", tables::Kind::Text, 10},
    {"DIA", tables::Kind::Text, 20},         {"TEXTODIA", tables::Kind::Text, 20},
    {"HORA", tables::Kind::Text, 8},         {"TEXTOHOR", tables::Kind::Text, 20},
    {"HORADESDE", tables::Kind::Text, 8},    {"HORAHASTA", tables::Kind::Text, 8},
    {"MINUTOS", tables::Kind::Text, 8},      {"GA_MARCO_ID", tables::Kind::Text, 2},
    {"GA_SUBMARCO", tables::Kind::Text, 2},  {"GA_DIA", tables::Kind::Text, 1},
    {"GA_HORADESDE", tables::Kind::Text, 8}, {"GA_HORAHASTA", tables::Kind::Text, 8},
    {"GA_TIPO", tables::Kind::Text, 20},
};

// Day 0 is Monday; the names are Windows-1252.
std::string nombreDia(int dia) {
    // Octal escapes, so that the letter after an accented one is not read as a hex digit.
    static const char* const kDias[] = {"Lunes",   "Martes",      "Mi\351rcoles", "Jueves",
                                        "Viernes", "S\341bado", "Domingo"};
    return dia >= 0 && dia < 7 ? kDias[dia] : "";
}

// Minutes since midnight of a time hh:mm…: characters 1-2 and 4-5; the third is not looked at.
int minutos(const std::string& hora) {
    const std::string horas = hora.substr(0, 2);
    const std::string mins = hora.size() > 3 ? hora.substr(3, 2) : std::string();
    return 60 * toWholeNumber(horas) + toWholeNumber(mins);
}

}  // namespace

void ExportarMarcosHorario(shell::BuildContext& ctx) {
    shell::OutputTable tabla(ctx, "DIASHORAST", kDiashorast);

    // Every slot carries the first frame's identifier.
    const std::vector<xml::Node> marcos = ctx.doc.selectNodes("/datosGHC/marcosDeHorario/marcoHorario");
    const std::string marco =
        marcos.empty() ? std::string() : trimControls(marcos.front().attribute("id").value_or(""));
    // The timetabler has one week of slots, and the write-back one frame to name: a school's
    // second frame does not come back as such, which the user must know before computing.
    if (marcos.size() > 1)
        ctx.report.warning("Atención: el archivo tiene " + std::to_string(marcos.size()) +
                        " marcos horarios; Quorvel recibe los tramos de todos como una sola semana,\n  y el "
                        "horario vuelve a Gestión Aula con el marco del primero.");

    std::size_t numero = 0;
    for (const xml::Node& tramo : ctx.doc.selectNodes("/datosGHC/marcosDeHorario/marcoHorario/tramo")) {
        ctx.at(tramo, ++numero);
        const std::string submarco = childText(tramo, "submarco");
        const int dia = toWholeNumber(childText(tramo, "dia"));
        const int indice = toWholeNumber(childText(tramo, "indice"));
        const std::string entrada = childText(tramo, "horaEntrada");
        const std::string salida = childText(tramo, "horaSalida");
        const std::string desde = leftOf(entrada, 5);
        const std::string hasta = leftOf(salida, 5);
        const int duracion = minutos(salida) - minutos(entrada);

        tabla.append();
        tabla.set("DIHO", std::to_string(dia + 1) + std::to_string(indice));
        tabla.set("DIA", std::to_string(dia + 1));
        tabla.set("TEXTODIA", nombreDia(dia));
        tabla.set("HORA", std::to_string(indice));
        tabla.set("TEXTOHOR", desde + "-" + hasta);
        tabla.set("HORADESDE", desde);
        tabla.set("HORAHASTA", hasta);
        tabla.set("MINUTOS", std::to_string(duracion));
        tabla.set("GA_MARCO_ID", marco);
        tabla.set("GA_SUBMARCO", submarco);
        tabla.set("GA_DIA", std::to_string(dia));
        tabla.set("GA_HORADESDE", entrada);
        tabla.set("GA_HORAHASTA", salida);
        tabla.set("GA_TIPO", childText(tramo, "Tipo"));
        tabla.post();
    }
    tabla.finish();
}

}  // namespace qv::ga
