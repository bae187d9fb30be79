// What the import button does: the timetable that Quorvel left in SOLUC, written back into the Gestión Aula
// file as a new `horario` element, saved beside the input as "ResultadoQuorvel" + its name.
#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp1252.h"
#include "base/paths.h"
#include "base/text.h"
#include "gestion_aula/ferrondo.h"
#include "shell/import_driver.h"
#include "shell/write_back.h"
#include "tables/dbf.h"
#include "xml/document.h"

namespace qv::ga {

namespace {

using tables::Table;

const char* const kRecordatorio =
    "Deberá Abrir el fichero XML de GESTIÓN AULA,\r\n"
    "desde el cual realizó la Importación a Quorvel";
const char* const kNoExisteXml = "No existe archivo XML.";
const char* const kMarcos = "/datosGHC/marcosDeHorario/marcoHorario";

// NOMBRE of the first room that the export made from conjuntoDeAulas (GA_GENERICA "S").
std::string nombreAulaGenerica(Table& aulas) {
    for (aulas.first(); !aulas.eof(); aulas.next())
        if (aulas.text("GA_GENERICA") == "S") return aulas.text("NOMBRE");
    return {};
}

// Every slot written back belongs to the frame of the first time slot that was exported. Its
// column is narrow (two characters): a longer identifier went into it cut, and a frame of the
// cut name is another frame or none. When the input's first frame has an identifier that the
// column cut to this one, that whole identifier is the frame's.
std::string identificadorMarco(Table& tramos, const std::optional<std::string>& marcoDelArchivo) {
    tramos.first();
    if (tramos.eof()) return {};
    std::string marco = tramos.text("GA_MARCO_ID");
    std::size_t ancho = 0;
    for (const tables::Column& c : tramos.columns())
        if (c.name == "GA_MARCO_ID") ancho = static_cast<std::size_t>(c.width);
    const bool cortado = !marco.empty() && marco.size() == ancho && marcoDelArchivo &&
                         marcoDelArchivo->size() > ancho && marcoDelArchivo->compare(0, ancho, marco) == 0;
    return cortado ? *marcoDelArchivo : marco;
}

// Whether GA_SESION is a numeric column: its stored text is then right-aligned, and the
// identifier is the digits.
bool sesionNumerica(const Table& asig) {
    for (const auto& c : asig.columns())
        if (c.name == "GA_SESION" && c.type != 'C') return true;
    return false;
}


std::string textoSesion(Table& asig, Table::Field sesion, bool numerica) {
    std::string texto = asig.text(sesion);
    return numerica ? trimControls(texto) : texto;
}

// A field read in every placement: found by name the first time it is read (and failing
// then, as reading it by name would), by its column after that.
class CampoDe {
public:
    CampoDe(const Table& tabla, const char* nombre) : tabla_(tabla), nombre_(nombre) {}
    Table::Field operator()() {
        if (!campo_) campo_ = tabla_.field(nombre_);
        return *campo_;
    }

private:
    const Table& tabla_;
    const char* nombre_;
    std::optional<Table::Field> campo_;
};

using shell::placementPlace;

// The slots a placement can be in: those of DIASHORAST, the week the timetabler was given, as
// day (from 1) and period. A placement elsewhere comes from a damaged or hand-edited SOLUC, or
// from another school's export: Gestión Aula would find no such slot in the frame. Without a
// slot that reads as numbers (no frame was exported, or the table was edited), only the days of
// a week are known.
class Tramos {
public:
    Tramos() = default;
    explicit Tramos(Table& diasHoras) {
        if (!diasHoras.hasField("DIA") || !diasHoras.hasField("HORA")) return;
        const Table::Field dia = diasHoras.field("DIA"), hora = diasHoras.field("HORA");
        for (diasHoras.first(); !diasHoras.eof(); diasHoras.next()) {
            const std::optional<long long> d = numero(diasHoras.textView(dia));
            const std::optional<long long> h = numero(diasHoras.textView(hora));
            if (!d || !h) {
                tramos_.clear();
                return;
            }
            tramos_.emplace_back(*d, *h);
        }
        std::sort(tramos_.begin(), tramos_.end());
    }

    bool contiene(long long dia, long long hora) const {
        if (tramos_.empty()) return dia >= 1 && dia <= kDiasDeLaSemana;
        return std::binary_search(tramos_.begin(), tramos_.end(), std::make_pair(dia, hora));
    }

    // The end of the report's line for a placement that is in none of them.
    std::string porQueNo() const {
        return tramos_.empty() ? ": la semana tiene los días 1 a 7." : ", no es ningún tramo de DIASHORAST.";
    }

private:
    static constexpr long long kDiasDeLaSemana = 7;

    static std::optional<long long> numero(std::string_view texto) {
        texto = trimControlsView(texto);
        long long valor = 0;
        const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
        if (texto.empty() || error != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
        return valor;
    }

    std::vector<std::pair<long long, long long>> tramos_;
};

// One tramo per placement of SOLUC, written straight into the output file as it is saved. The
// report counts them and names each record passed over (unplaced, or at no slot of the week)
// or written without its session or its room, so that the user learns what the school system
// will not see.
void escribirTramos(xml::ElementWriter& horario, shell::ExchangeTables& t, const std::string& aulaGenerica,
                    const std::string& marco, const Tramos& tramos, shell::Report& informe) {
    Table& soluc = t["SOLUC"];
    Table& aulas = t["AULAT"];
    Table& asignaturas = t["ASIGT"];
    const bool numerica = sesionNumerica(asignaturas);
    const bool conProfesor = asignaturas.hasField("CPROF");
    CampoDe dia(soluc, "DIA"), hora(soluc, "HORA"), aula(soluc, "AULA"), asig(soluc, "ASIG"),
        codGrupo(soluc, "CODGRUPO"), prof(soluc, "PROF");
    CampoDe generica(aulas, "GA_GENERICA"), nombreAula(aulas, "NOMBRE"), sesion(asignaturas, "GA_SESION"),
        cprof(asignaturas, "CPROF");
    std::size_t escritos = 0;
    shell::forEachPlacement(soluc, [&](std::size_t registro) {
        const long long diaSolucion = soluc.integer(dia());
        if (diaSolucion == 0) {  // a session that Quorvel left unplaced
            informe.passedOver(placementPlace(registro) + shell::unplacedReason(soluc, dia(), "día"));
            return;
        }
        const long long horaSolucion = soluc.integer(hora());
        if (!tramos.contiene(diaSolucion, horaSolucion)) {
            informe.passedOver(placementPlace(registro) + "el día " + std::to_string(diaSolucion) + ", hora " +
                               std::to_string(horaSolucion) + tramos.porQueNo());
            return;
        }
        ++escritos;

        horario.start("tramo");
        horario.attribute("dia", diaSolucion - 1);  // Gestión Aula counts Monday as 0
        horario.attribute("indice", horaSolucion);
        horario.attribute("marco", marco);

        horario.start("aula");
        // The codes are read in place: the record they are in stays current until the next placement.
        const std::string_view codAula = soluc.textView(aula());
        if (trimControls(codAula).empty()) {
            horario.attribute("anonima", aulaGenerica);
        } else if (!aulas.locate("ABREV", {codAula})) {
            informe.incomplete(placementPlace(registro) + "el aula " + base::quoted(cp1252ToUtf8(codAula)) +
                               " no está en AULAT («aula» sin «id»).");
        } else if (aulas.textView(generica()) == "N") {
            // A generic room has no id in Gestión Aula: only ordinary rooms are named.
            horario.attribute("id", aulas.textView(nombreAula()));
        }

        horario.start("sesion");
        const std::string_view codAsig = soluc.textView(asig());
        const std::string_view codGrupoSolucion = soluc.textView(codGrupo());
        const std::string_view codProf = soluc.textView(prof());
        // A subject that a group has with two teachers (a split class) is two sessions of the
        // same subject and group: the placement's teacher says which is its own. Without one of
        // that teacher, the first of the subject and group, as their codes alone say.
        bool found = asignaturas.locate("CASIG;CGRUP", {codAsig, codGrupoSolucion});
        if (found && conProfesor && asignaturas.textView(cprof()) != codProf &&
            !asignaturas.locate("CASIG;CGRUP;CPROF", {codAsig, codGrupoSolucion, codProf}))
            found = asignaturas.locate("CASIG;CGRUP", {codAsig, codGrupoSolucion});
        if (found) {
            const std::string texto = textoSesion(asignaturas, sesion(), numerica);
            horario.text(texto);
            // A session of the file without an identifier: Gestión Aula cannot tell whose hour it is.
            if (trimControls(texto).empty())
                informe.incomplete(placementPlace(registro) + "la sesión nº " +
                                   std::to_string(asignaturas.recordNumber()) +
                                   " de ASIGT no tiene identificador («sesion» vacía).");
        } else {
            informe.incomplete(placementPlace(registro) + "la materia " + base::quoted(cp1252ToUtf8(codAsig)) +
                               " con el grupo " + base::quoted(cp1252ToUtf8(codGrupoSolucion)) +
                               " no es ninguna sesión de ASIGT («sesion» vacía).");
        }
        horario.end();

        horario.start("profesor");
        horario.text(codProf);
        horario.end();

        horario.end();  // aula
        horario.end();  // tramo
    });
    informe.elementsWritten("tramo", escritos);
}

}  // namespace

shell::Outcome importar(shell::Session& session) {
    struct Shared {
        std::string aulaGenerica;
        std::string marco;
        Tramos tramos;
        std::optional<std::string> marcoDelArchivo;  // the id of the input's first frame
    };
    auto shared = std::make_shared<Shared>();
    shell::WriteBack writeBack;
    writeBack.reminder = kRecordatorio;
    writeBack.missingMessage = kNoExisteXml;
    writeBack.school = "Gestión Aula";
    writeBack.rootName = "datosGHC";
    // The seven exchange tables, the ones not read here too: Quorvel must have let go of them all.
    writeBack.tables = {"SOLUC", "GRUPOST", "PROFT", "AULAT", "ASIGNOMT", "DIASHORAST", "ASIGT"};
    writeBack.timetablePage = true;
    // The school's data is carried into the output as it stands, with the horario added.
    writeBack.copiesContent = true;
    writeBack.inputElements = {{kMarcos}, [shared](std::size_t, const xml::Node& marco) {
                                   if (!shared->marcoDelArchivo)
                                       shared->marcoDelArchivo = trimControls(marco.attribute("id").value_or(""));
                               }};
    writeBack.prepare = [shared, &session](xml::Document& doc, shell::ExchangeTables& tablas,
                                           shell::Report& informe) {
        shared->aulaGenerica = nombreAulaGenerica(tablas["AULAT"]);
        // An input read whole holds its frames; read as a stream, it gave the first one's id.
        if (const xml::Node primero = doc.selectSingleNode(kMarcos))
            shared->marcoDelArchivo = trimControls(primero.attribute("id").value_or(""));
        shared->marco = identificadorMarco(tablas["DIASHORAST"], shared->marcoDelArchivo);
        // The export took the first frame of the file: another one there now means another file,
        // or frames made again since, and Gestión Aula would find no frame of the tramos' name.
        if (!shared->marco.empty() && shared->marcoDelArchivo && *shared->marcoDelArchivo != shared->marco)
            informe.warning("Atención: los tramos vuelven con el marco horario " +
                            base::quoted(cp1252ToUtf8(shared->marco)) + " de DIASHORAST, y el primer marco de " +
                            base::quoted(base::fileNameOf(session.values.FicheroXML)) + " es " +
                            base::quoted(cp1252ToUtf8(*shared->marcoDelArchivo)) +
                            ":\n  Gestión Aula no encontraría ese marco. Si no es el archivo que exportó a "
                            "Quorvel, importe de nuevo eligiendo ese archivo.");
        shared->tramos = Tramos(tablas["DIASHORAST"]);
        // The tramos go into the element made here, even when the root already holds a
        // horario from an earlier write-back: that one is kept as it was.
        xml::Node horario = doc.createElement("horario");
        doc.documentElement().appendChild(horario);
        return horario;
    };
    writeBack.write = [shared](xml::ElementWriter& tramos, shell::ExchangeTables& tablas, shell::Report& informe) {
        escribirTramos(tramos, tablas, shared->aulaGenerica, shared->marco, shared->tramos, informe);
    };
    return shell::importar(session, writeBack);
}

}  // namespace qv::ga
