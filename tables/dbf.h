// Our dBase table engine.
//
// Writes dBase IV tables (version 0x03) when every field name fits in 10 characters and
// dBase level 7 tables (version 0x04) when one is longer, both with language driver 0x58
// ("DBWINWE0", Windows-1252). Reads dBase III, IV, V and 7 tables. Text is Windows-1252.
// Every failure throws qv::Error with a Spanish message naming the table.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace qv::tables {

// Logical types of the layouts, and how they are stored.
enum class Kind {
    Text,     // C(width)
    Integer,  // N(11,0): any 32-bit signed value with its sign
    Real,     // N(20,4)
    Boolean,  // L: T or F
};

// A field of a table to be created: what createTable makes of it (Table::Field, below, is a
// field of an open table, found by its name).
struct FieldSpec {
    std::string name;  // upper case; may be longer than 10 characters (then level 7)
    Kind kind;
    int width = 0;     // for Text only: 1 to 254
};
using Layout = std::vector<FieldSpec>;

// A column as stored in a table being read.
struct Column {
    std::string name;
    char type = 'C';  // 'C', 'N', 'F', 'L', 'D', …
    int width = 0;
    int decimals = 0;
};

// Creates an empty table NAME.DBF in dir with the layout, replacing any table of that name:
// NAME.DBF and NAME.MDX are deleted first, whatever their letter case on disk (a failed
// deletion is not examined). The new file name is upper case.
void createTable(const std::string& dir, const std::string& name, const Layout& layout);

// Path of the existing NAME.DBF in dir, found without regard to letter case; empty when absent.
std::string findTableFile(const std::string& dir, const std::string& name);

// The engine's message for a table that another program holds: `exclusive` when the table was
// wanted for exclusive use (any holder keeps it out), else when the holder has it exclusively.
std::string tableHeldMessage(const std::string& name, bool exclusive);

using TextCutObserver = std::function<void(std::string_view field, std::string_view text)>;

class Table {
public:
    enum class Mode { Shared, Exclusive };

    Table();
    ~Table();  // closes
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens dir/NAME.DBF (letter case ignored). Exclusive fails while another process holds
    // the table; shared does not take it from others.
    void open(const std::string& dir, const std::string& name, Mode mode = Mode::Shared);
    void close();  // a record appended and not posted is dropped
    bool isOpen() const;
    const std::string& name() const;  // NAME, as given to open

    const std::vector<Column>& columns() const;
    bool hasField(std::string_view field) const;
    std::size_t recordCount() const;  // records on disk, deleted ones included

    // A field found once by name, to set or read it in every record of a long loop without
    // finding it again each time; valid while the table stays open.
    struct Field {
        std::size_t column;
    };
    Field field(std::string_view name) const;  // fails as setting or reading by that name fails

    // Writing: append a blank record, set its fields, post it.
    void append();
    // Text into a Text field, cut to its width. Into an Integer field: an empty text leaves the
    // field blank, any other text must be a whole number of 32 bits or the run stops with
    // "'%s' no es un valor entero válido para el campo '%s'". Into a Real field the same with a
    // number (point as decimal separator).
    void setText(std::string_view field, std::string_view value);
    // Told of each text that setText cuts to a Text field's width: the field, as named to
    // setText, and the whole text, before the field is set. Set after open: opening starts afresh.
    void onTextCut(TextCutObserver observer);
    void setInteger(std::string_view field, long long value);
    void setReal(std::string_view field, double value);
    void setBoolean(std::string_view field, bool value);
    // The same by a field found once; messages name it as the table does.
    void setText(Field field, std::string_view value);
    void setInteger(Field field, long long value);
    void setReal(Field field, double value);
    void setBoolean(Field field, bool value);
    void post();

    // Navigation in stored order; deleted records are skipped.
    void first();
    void next();
    bool eof() const;
    // The current record's number in the file, from 1, deleted records counted: the number
    // that any dBase tool shows for it.
    std::size_t recordNumber() const;
    // Makes current the record with that number. False, and the current record unchanged,
    // when the table has no such record or it is deleted.
    bool go(std::size_t recordNumber);

    // Reading the current record. Text without its padding blanks (the trailing ones).
    std::string text(std::string_view field) const;
    bool isBlank(std::string_view field) const;
    long long integer(std::string_view field) const;  // blank is 0; a fraction is rounded
    double real(std::string_view field) const;        // blank is 0
    bool boolean(std::string_view field) const;       // T, t, Y, y

    std::string text(Field field) const;
    // The text of a field as text() gives it, for a caller that only compares it or hands it
    // on, without a copy: valid until the same field is read again, or the table is moved to
    // another record, written or closed.
    std::string_view textView(Field field) const;
    bool isBlank(Field field) const;
    long long integer(Field field) const;
    double real(Field field) const;

    // Makes current the first record, in stored order, whose fields (names joined by ";")
    // all equal the values: exact, case-sensitive, whole value (the stored text without its
    // padding). Returns false and leaves the current record where it was when none matches.
    // Indexed: the first locate on a set of fields builds a hash of the table.
    bool locate(std::string_view fields, const std::vector<std::string>& values);
    // The same for values written in place: locate("CASIG;CGRUP", {casig, cgrup}).
    bool locate(std::string_view fields, std::initializer_list<std::string_view> values);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv::tables
