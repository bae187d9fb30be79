// qv-test-table-holder DIR TABLE exclusivo|compartido: opens the table as the timetabler would,
// writes H (held) or E (not held) to its output, and keeps it open until its input ends.
#include <cstdio>
#include <cstring>

#include "tables/dbf.h"

int main(int argc, char** argv) {
    if (argc != 4) return 64;
    using Mode = qv::tables::Table::Mode;
    const Mode mode = std::strcmp(argv[3], "compartido") == 0 ? Mode::Shared : Mode::Exclusive;
    qv::tables::Table table;
    char state = 'E';
    try {
        table.open(argv[1], argv[2], mode);
        state = 'H';
    } catch (...) {
    }
    std::fputc(state, stdout);
    std::fflush(stdout);
    if (state != 'H') return 1;
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}
