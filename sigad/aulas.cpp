// AULAT: the SIGAD rooms, coded by the initials of their names.
#include <string>
#include <unordered_map>

#include "sigad/clipper.h"
#include "sigad/exportar.h"
#include "sigad/exportar_common.h"

namespace qv::sigad {

namespace {
using tables::Kind;

const tables::Layout kLayout = {
    {"ABREV", Kind::Text, 10},  {"NOMBRE", Kind::Text, 80}, {"EDIFICIO", Kind::Text, 1},
    {"MAXALUM", Kind::Integer}, {"IDAULA", Kind::Text, 20},
};

// "Aula de Musica" gives "AdM"; a name whose initials make fewer than three characters
// gives its first 8 characters instead ("Biblioteca" gives "Bibliote", "Aula 12" stays).
std::string roomCandidate(const std::string& name) {
    std::string code = Clipper::Left(name, 1) + Clipper::AfterBlanks(name);
    if (code.size() < 3) code = Clipper::Left(name, 8);
    return code;
}
}  // namespace

void ExportarAulas(shell::BuildContext& ctx) {
    shell::OutputTable out(ctx, "AULAT", kLayout);

    tables::LocalCodes codes(kRoomsVariant);
    const tables::Table::Field abrev = out.field("ABREV"), nombreField = out.field("NOMBRE"),
                               maxalum = out.field("MAXALUM"), idaula = out.field("IDAULA");

    // No builder after this one looks a room up by its codigo, but the timetable goes back to
    // SIGAD under it: two rooms that share one are one room there.
    std::unordered_map<std::string, std::size_t> recordOfCodigo;
    std::size_t number = 0;
    for (const xml::Node& a : ctx.doc.selectNodes("/centro/aulas/daula")) {
        ctx.at(a, ++number);
        const auto [nombre, capacidad] = detail::attrs<2>(a, {"nombre", "capacidad_alumnos"});
        const std::string codigo = detail::attrUtf8(a, "codigo");
        const std::string code = codes.allocate(roomCandidate(nombre));

        out->append();
        out.set(abrev, code);
        out.set(nombreField, nombre);
        // The table layer turns the text into a number; an empty capacity leaves it blank.
        out.set(maxalum, capacidad);
        out.set(idaula, utf8ToCp1252(codigo));
        out.post();
        out.noteCode(codes.allocator(), nombre);
        if (codigo.empty()) continue;
        detail::noteLostIdentifier(ctx, a, number, codigo);
        const auto [earlier, first] = recordOfCodigo.try_emplace(codigo, out->recordNumber());
        if (!first)
            ctx.report.note(ctx.placeOf(a, number, detail::codigoDetail(codigo)) +
                            ": su código es también el del registro " + std::to_string(earlier->second) +
                            " de AULAT, y en el horario que vuelva a SIGAD serán una sola aula.");
    }
    out.finish();
}

}  // namespace qv::sigad
