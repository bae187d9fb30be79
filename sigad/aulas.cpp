// AULAT: the SIGAD rooms, coded by the initials of their names.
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

    for (const xml::Node& a : ctx.doc.selectNodes("/centro/aulas/daula")) {
        const auto [nombre, capacidad, codigo] = detail::attrs<3>(a, {"nombre", "capacidad_alumnos", "codigo"});
        const std::string code = codes.allocate(roomCandidate(nombre));

        out->append();
        out.set(abrev, code);
        out.set(nombreField, nombre);
        // The table layer turns the text into a number; an empty capacity leaves it blank.
        out.set(maxalum, capacidad);
        out.set(idaula, codigo);
        out.post();
        out.noteCode(codes.allocator(), nombre);
    }
    out.finish();
}

}  // namespace qv::sigad
