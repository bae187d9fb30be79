// The table engine on any bytes as a table: opened, read through every record and field in
// every way the converters read, looked up and printed; or refused with a message.
#include <sstream>

#include "base/error.h"
#include "fuzz/fuzz_support.h"
#include "tables/dbf.h"
#include "tables/table_print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = qv::fuzz::workFolder();
    qv::fuzz::writeWhole(dir + "/TABLA.DBF", data, size);
    try {
        qv::tables::Table table;
        table.open(dir, "TABLA");
        const auto columns = table.columns();
        for (table.first(); !table.eof(); table.next()) {
            for (const auto& column : columns) {
                try {
                    (void)table.text(column.name);
                    (void)table.isBlank(column.name);
                    (void)table.boolean(column.name);
                    (void)table.integer(column.name);
                    (void)table.real(column.name);
                } catch (const qv::Error&) {
                    // A value that is no number, a field of a type that is not read.
                }
            }
        }
        if (!columns.empty()) {
            std::string key;
            table.first();
            if (!table.eof()) {
                try {
                    key = table.text(columns.front().name);
                } catch (const qv::Error&) {
                }
            }
            try {
                if (table.locate(columns.front().name, {key}) && table.text(columns.front().name) != key) std::abort();
                if (columns.size() > 1) (void)table.locate(columns.front().name + ";" + columns.back().name, {key, key});
            } catch (const qv::Error&) {
            }
        }
        std::ostringstream out;
        qv::tables::printRecords(table, qv::tables::PrintFormat::Csv, out);
    } catch (const qv::Error&) {
        // Refused: damaged, or a value it cannot show.
    }
    return 0;
}
