// BImportarClick: the timetable that Quorvel left in SOLUC, written back into the Gestión Aula
// file as a new `horario` element, saved beside the input as "ResultadoQuorvel" + its name.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "gestion_aula/ferrondo.h"
#include "tables/dbf.h"
#include "tables/error.h"
#include "tables/exchange_dir.h"
#include "xml/cp1252.h"
#include "xml/document.h"

namespace qv::ga {

namespace {

using tables::Table;

const char* const kRecordatorio =
    "Deberá Abrir el fichero XML de GESTIÓN AULA,\r\n"
    "desde el cual realizó la Importación a Quorvel";
const char* const kNoExisteXml = "No existe archivo XML.";
const char* const kPrefijoSalida = "ResultadoQuorvel";

// The seven exchange tables, opened for exclusive use in this order and closed in the same
// order, also when the run stops half-way, so that Quorvel finds them free afterwards.
struct TablasIntercambio {
    Table soluc, grupos, profesores, aulas, nomAsg, tramos, asig;

    std::array<Table*, 7> enOrden() {
        return {&soluc, &grupos, &profesores, &aulas, &nomAsg, &tramos, &asig};
    }

    void abrir(const std::string& dir) {
        static const std::array<const char*, 7> nombres = {
            "SOLUC", "GRUPOST", "PROFT", "AULAT", "ASIGNOMT", "DIASHORAST", "ASIGT"};
        auto tablas = enOrden();
        for (std::size_t i = 0; i < tablas.size(); ++i)
            tablas[i]->open(dir, nombres[i], Table::Mode::Exclusive);
    }

    void cerrar() {
        for (Table* t : enOrden())
            if (t->isOpen()) t->close();
    }

    ~TablasIntercambio() {
        try {
            cerrar();
        } catch (...) {
            // Closing a table that was only read has nothing left to lose.
        }
    }
};

// NOMBRE of the first room that the export made from conjuntoDeAulas (GA_GENERICA "S").
std::string nombreAulaGenerica(Table& aulas) {
    for (aulas.first(); !aulas.eof(); aulas.next())
        if (aulas.text("GA_GENERICA") == "S") return aulas.text("NOMBRE");
    return {};
}

// Every slot written back belongs to the frame of the first time slot that was exported.
std::string identificadorMarco(Table& tramos) {
    tramos.first();
    if (tramos.eof()) return {};
    return tramos.text("GA_MARCO_ID");
}

// GA_SESION is a numeric column: its stored text is right-aligned, the identifier is the digits.
std::string textoSesion(Table& asig) {
    std::string texto = asig.text("GA_SESION");
    for (const auto& c : asig.columns())
        if (c.name == "GA_SESION" && c.type != 'C') return trimControls(texto);
    return texto;
}

// The document loaded, or the message that says why it cannot be written back into.
std::optional<std::string> cargarDocumento(xml::Document& doc, const std::string& path) {
    xml::LoadResult carga = doc.load(path);
    if (!carga.ok) {
        std::string msg = "El archivo XML no es válido: ";
        if (carga.line > 0) msg += "línea " + std::to_string(carga.line) + ": ";
        return msg + carga.message;
    }
    if (doc.documentElement().name() != "datosGHC")
        return std::string("El archivo XML no es de Gestión Aula: su raíz no es datosGHC");
    return std::nullopt;
}

void escribirTramos(xml::Document& doc, xml::Node horario, TablasIntercambio& t,
                    const std::string& aulaGenerica, const std::string& marco) {
    Table& soluc = t.soluc;
    for (soluc.first(); !soluc.eof(); soluc.next()) {
        const long long dia = soluc.integer("DIA");
        if (dia == 0) continue;  // a session that Quorvel left unplaced

        xml::Node tramo = doc.createElement("tramo");
        tramo.setAttribute("dia", dia - 1);  // Gestión Aula counts Monday as 0
        tramo.setAttribute("indice", soluc.integer("HORA"));
        tramo.setAttribute("marco", marco);
        horario.appendChild(tramo);

        xml::Node aula = doc.createElement("aula");
        const std::string codAula = soluc.text("AULA");
        if (trimControls(codAula).empty()) {
            aula.setAttribute("anonima", aulaGenerica);
        } else if (t.aulas.locate("ABREV", {codAula}) && t.aulas.text("GA_GENERICA") == "N") {
            // A generic room has no id in Gestión Aula: only ordinary rooms are named.
            aula.setAttribute("id", t.aulas.text("NOMBRE"));
        }
        tramo.appendChild(aula);

        xml::Node sesion = doc.createElement("sesion");
        if (t.asig.locate("CASIG;CGRUP", {soluc.text("ASIG"), soluc.text("CODGRUPO")}))
            sesion.setText(textoSesion(t.asig));
        else
            sesion.setText("");
        aula.appendChild(sesion);

        xml::Node profesor = doc.createElement("profesor");
        profesor.setText(soluc.text("PROF"));
        aula.appendChild(profesor);
    }
}

std::string rutaSalida(const std::string& entrada) {
    namespace fs = std::filesystem;
    const fs::path p(entrada);
    return (p.parent_path() / (kPrefijoSalida + p.filename().string())).string();
}

}  // namespace

shell::Outcome importar(shell::Session& session) {
    auto& values = session.values;
    session.report.clear();

    session.window.showMessage(kRecordatorio);
    session.chooseFile();
    if (values.FicheroXML.empty() || !tables::fileExists(values.FicheroXML))
        return session.reportMissing(kNoExisteXml);

    session.window.setBusy(true);
    if (!tables::directoryExists(session.exchangeDir))
        return session.fail(tables::missingExchangeDirectoryMessage(session.exchangeDir));

    try {
        TablasIntercambio tablas;
        tablas.abrir(session.exchangeDir);

        const std::string aulaGenerica = nombreAulaGenerica(tablas.aulas);
        const std::string marco = identificadorMarco(tablas.tramos);

        values.DocXML = std::make_unique<xml::Document>();
        xml::Document& doc = *values.DocXML;
        if (auto error = cargarDocumento(doc, values.FicheroXML)) return session.fail(*error);

        // The tramos go into the element made here, even when the root already holds a
        // horario from an earlier write-back: that one is kept as it was.
        xml::Node horario = doc.createElement("horario");
        doc.documentElement().appendChild(horario);

        escribirTramos(doc, horario, tablas, aulaGenerica, marco);

        // save writes a temporary file and renames it: an earlier output survives a failure.
        const std::string salida = rutaSalida(values.FicheroXML);
        xml::SaveResult guardado = doc.save(salida);
        if (!guardado.ok) return session.fail(guardado.message);

        tablas.cerrar();
    } catch (const Error& e) {
        return session.fail(e.what());
    }
    return session.finish();
}

}  // namespace qv::ga
