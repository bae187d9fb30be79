/*
 * Gathers the whole CSV in memory and only then writes it. The known tables are taken in a fixed
 * order, and one with no file in the folder is skipped. Each row becomes one line, its values
 * turned from CP1252 into UTF-8 and quoted where needed. An error while reading a table therefore
 * leaves before the output file is created.
 */
#include "shell/codes_file.h"

#include "base/cp1252.h"
#include "base/error.h"
#include "base/file.h"
#include "base/system_error.h"
#include "base/text.h"
#include "tables/dbf.h"
#include "tables/table_print.h"

namespace qv::shell {

namespace {

struct CodeTable {
    const char* table;
    const char* code;  // the short code's column
    const char* name;  // what the code stands for
    const char* id;    // the input's identifier, in the SIGAD tables only
};

constexpr CodeTable kCodeTables[] = {
    {"ASIGNOMT", "COD", "NOMBRE", "IDASIG"},
    {"PROFT", "ABREV", "NOMBRE", "IDPROF"},
    {"AULAT", "ABREV", "NOMBRE", "IDAULA"},
    {"GRUPOST", "ABREV", "DESCRIP", "IDGRUPO"},
};

std::string csv(const std::string& cp1252) { return tables::csvField(cp1252ToUtf8(cp1252)); }

}  // namespace

void writeCodesFile(const std::string& dir, const std::string& csvPath) {
    // The literal is split after \xB3 because a hexadecimal escape swallows every hex digit that
    // follows, and the d of "digo" is one.
    std::string text = "\xEF\xBB\xBFtabla,c\xC3\xB3""digo,nombre,identificador\r\n";
    for (const CodeTable& c : kCodeTables) {
        if (tables::findTableFile(dir, c.table).empty()) continue;
        tables::Table table;
        table.open(dir, c.table);
        const auto code = table.field(c.code);
        const auto name = table.field(c.name);
        // Without this column the fourth field stays empty, so every row still matches the header.
        const bool hasId = table.hasField(c.id);
        for (table.first(); !table.eof(); table.next()) {
            text += std::string(c.table) + ',' + csv(table.text(code)) + ',' + csv(table.text(name)) + ',' +
                    (hasId ? csv(table.text(c.id)) : std::string()) + "\r\n";
        }
    }
    base::AtomicFile file(csvPath);
    std::error_code error = file.create();
    if (!error) {
        file.write(text);
        error = file.commit();
    }
    if (error)
        throw Error("No se puede escribir el archivo de códigos " + base::quoted(csvPath) + ": " +
                    base::systemMessage(error));
}

}  // namespace qv::shell
