#include "shell/write_back.h"

#include "base/error.h"
#include "base/paths.h"
#include "base/text.h"

namespace qv::shell {

namespace {

constexpr const char* kOutputPrefix = "ResultadoQuorvel";

}  // namespace

std::string writeBackPath(const std::string& input) {
    const std::string name = base::fileNameOf(input);
    return input.substr(0, input.size() - name.size()) + kOutputPrefix + name;
}

std::string placementPlace(std::size_t record) {
    return "la colocación nº " + std::to_string(record) + " de SOLUC: ";
}

std::string unplacedReason(const tables::Table& soluc, tables::Table::Field field, const char* what) {
    return std::string("Quorvel no la colocó (") + what + (soluc.isBlank(field) ? " en blanco)." : " 0).");
}

std::string invalidXmlMessage(const xml::LoadResult& loaded) {
    // A file that could not be opened says so itself, with its name and the system's reason.
    if (loaded.unreadable) return loaded.message;
    std::string message = "El archivo XML";
    if (!loaded.path.empty()) message += " " + base::quoted(loaded.path);
    message += " no es válido";
    if (loaded.line > 0) {
        message += " (línea " + std::to_string(loaded.line);
        if (loaded.column > 0) message += ", columna " + std::to_string(loaded.column);
        message += ")";
    }
    if (!loaded.message.empty()) message += ": " + loaded.message;
    return message + ".";
}

Builder rootCheck(const std::string& school, const std::string& rootName) {
    return [school, rootName](BuildContext& context) {
        const std::string found = context.doc.documentElement().name();
        if (found == rootName) return;
        throw Error("El archivo elegido no es un archivo XML de " + school + ": su elemento raíz " +
                    (found.empty() ? std::string("falta") : "es " + base::quoted(base::shortened(found))) +
                    " y debería ser " + base::quoted(rootName) + ". No se ha cambiado ninguna tabla.");
    };
}

ExchangeTables::ExchangeTables(const std::string& dir, const std::vector<const char*>& names) {
    tables_.reserve(names.size());
    try {
        for (const char* name : names) {
            tables_.emplace_back(name, std::make_unique<tables::Table>());
            tables_.back().second->open(dir, name, tables::Table::Mode::Exclusive);
        }
    } catch (...) {
        // The destructor does not run for an object that was never made: the tables opened
        // before the one that failed are let go of here, in their order.
        closeQuietly();
        throw;
    }
}

ExchangeTables::~ExchangeTables() { closeQuietly(); }

tables::Table& ExchangeTables::operator[](std::string_view name) {
    for (auto& [tableName, table] : tables_)
        if (tableName == name) return *table;
    throw Error("La tabla " + std::string(name) + " no está entre las tablas abiertas.");
}

void ExchangeTables::close() {
    for (auto& entry : tables_)
        if (entry.second->isOpen()) entry.second->close();
}

void ExchangeTables::closeQuietly() noexcept {
    for (auto& entry : tables_) {
        try {
            if (entry.second->isOpen()) entry.second->close();
        } catch (...) {
            // Tables that were only read have nothing left to lose.
        }
    }
}

}  // namespace qv::shell
