// The table engine: creating and opening tables, locking, appending and posting records,
// moving through them and reading them. The on-disk format and the values in it are in
// dbf_format.cpp, locate's index in dbf_index.cpp.
//
// What Table::Impl keeps beside the file, and what keeps it true. An Impl lives from one open
// to the close: close() puts a fresh one in its place, so nothing below outlives its table.
// Records are only ever appended; none is changed or deleted in place. Every cache below
// relies on that.
//  1. `columns`, `offsets`, `byName` and `slots` describe the header read by open; they do not
//     change while the table is open. `slots` (a hash of the names) is empty only for a table
//     of 0x7FFF columns or more, which `byName` serves instead.
//  2. `lastColumn` and `recentNames` are hints for finding a field by name: every hit is
//     checked against the column's own name, so a stale hint costs a search, never a wrong
//     column. Nothing invalidates them.
//  3. Records [0, onDisk) are in the file; [onDisk, count) are in `posted`, in order, and not
//     yet written, nor is the header's count. writePosted() writes them (when `posted` grows
//     past a batch, and on close), clears `posted` and sets onDisk = count.
//  4. `records` holds the header's length and then records [0, onDisk) as the file does, but
//     only when `loaded`: loadRecords() reads them when locate first builds an index, and from
//     then on writePosted() appends what it writes. Until then `window` holds the records
//     [windowFirst, windowFirst + window.size() / recordLength), all below onDisk, read by
//     record() when navigation reaches one outside it: a pointer into it, and a view of a field,
//     stay valid until the table is moved to another record. Each record's deletion flag is
//     checked as it is first read. A table only written is never read back.
//  5. `pending` is the record appended and not yet posted, while `appending`; it is the
//     current record then. Moving, locating or appending again posts it first.
//  6. `indexes` maps a list of columns to a hash of every live record's key, pointing to the
//     first record with it. Built by the first locate on those columns, over all records;
//     postPending() adds each new record. `locateSpecs` remembers each field list as written,
//     its columns and its index (a map's node, which stays put), and the last two keys found:
//     the first record with a key stays the first, since records are only appended.
//  7. `shownNumbers[col]` is textView's text of a binary number: valid until that column is
//     read by textView again. `recordKey` and `searchKey` are scratch space with no meaning
//     between calls.
#include "tables/dbf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "base/paths.h"
#include "base/system_error.h"
#include "tables/dbf_internal.h"
#include "tables/exchange_dir.h"

namespace qv::tables {

namespace {

// A hash of a field name as written: callers nearly always write names as they are stored,
// in upper case; other spellings are found by comparing without letter case.
std::size_t fieldHash(std::string_view field) {
    std::size_t h = 14695981039346656037ull;
    for (char c : field) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// Whether `field` names the column `name` (upper case), letter case aside.
bool sameFieldName(const std::string& name, std::string_view field) { return base::equalNoCase(name, field); }

std::string reason(std::error_code error) { return base::systemMessage(error); }

// Every entry of dir equal to name without regard to case (there may be more than one here).
std::vector<std::string> entriesNoCase(const std::string& dir, const std::string& name) {
    std::vector<std::string> out;
    std::vector<std::string> names;
    if (base::platform().listDirectory(dir.empty() ? "." : dir, names)) return out;
    for (const std::string& entry : names)
        if (base::equalNoCase(entry, name)) out.push_back(base::joinPath(dir, entry));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creating

std::string findTableFile(const std::string& dir, const std::string& name) {
    std::string path = base::findEntryNoCase(dir, name + ".DBF");
    return base::fileExists(path) ? path : std::string();
}

std::string tableHeldMessage(const std::string& name, bool exclusive) {
    return exclusive ? "No se puede abrir la tabla " + quoted(name) + " para uso exclusivo: otro programa la tiene abierta."
                     : "No se puede abrir la tabla " + quoted(name) + ": otro programa la tiene abierta para uso exclusivo.";
}

[[noreturn]] void cannotCreate(const std::string& table, const std::string& why) {
    throw Error("No se puede crear la tabla " + quoted(table) + ": " + why);
}

void createTable(const std::string& dir, const std::string& name, const Layout& layout) {
    const std::string table = base::upperAscii(name);
    auto fail = [&](const std::string& why) { cannotCreate(table, why); };
    if (!base::directoryExists(dir)) throw Error(missingExchangeDirectoryMessage(dir));
    if (table.empty()) throw Error("No se puede crear una tabla sin nombre.");
    const std::vector<unsigned char> bytes = emptyTableFile(table, layout);

    // Replace whatever was there, whatever the case of its names; a file that cannot be
    // removed shows up as a failure to create below.
    for (const char* ext : {".DBF", ".MDX"})
        for (const std::string& path : entriesNoCase(dir, table + ext)) base::platform().removeFile(path);

    const std::string path = base::joinPath(dir, table + ".DBF");
    base::File file;
    if (const std::error_code error = file.open(path, base::OpenMode::Replace)) fail(reason(error) + ".");
    std::error_code error = file.writeAt(bytes.data(), bytes.size(), 0);
    if (const std::error_code closed = file.close(); !error) error = closed;
    if (error) fail(reason(error) + ".");
}

// ---------------------------------------------------------------------------------------------
// Table

std::size_t Table::Impl::column(std::string_view field) const {
    RecentName& recent = recentNames[(reinterpret_cast<std::uintptr_t>(field.data()) >> 2) & 31];
    if (recent.text == field.data() && recent.column < columns.size() &&
        sameFieldName(columns[recent.column].name, field))
        return lastColumn = recent.column;
    const std::size_t col = findColumn(field);
    recent = {field.data(), col};
    return col;
}

std::size_t Table::Impl::findColumn(std::string_view field) const {
    if (!slots.empty()) {
        const std::size_t after = lastColumn + 1;
        if (after < columns.size() && sameBytes(columns[after].name, field)) return lastColumn = after;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = fieldHash(field) & mask; slots[i] != 0; i = (i + 1) & mask) {
            const std::size_t col = slots[i] - 1u;
            if (sameBytes(columns[col].name, field)) return lastColumn = col;
        }
        for (std::size_t col = 0; col < columns.size(); ++col)
            if (sameFieldName(columns[col].name, field)) return lastColumn = col;
    } else if (auto it = byName.find(base::upperAscii(std::string(field))); it != byName.end()) {
        return it->second;
    }
    throw Error("La tabla " + quoted(name) + " no tiene el campo " + quoted(field) + ".");
}

void Table::Impl::buildSlots() {
    if (columns.size() >= 0x7FFF) return;
    std::size_t size = 8;
    while (size < 2 * columns.size()) size *= 2;
    slots.assign(size, 0);
    for (std::size_t col = 0; col < columns.size(); ++col) {
        std::size_t i = fieldHash(columns[col].name) & (size - 1);
        while (slots[i] != 0) i = (i + 1) & (size - 1);
        slots[i] = static_cast<std::uint16_t>(col + 1);
    }
}

void Table::Impl::loadRecords() const {
    const std::size_t stored = headerLength + onDisk * recordLength;
    try {
        records.resize(stored);
    } catch (const std::bad_alloc&) {
        throw Error("No hay memoria suficiente para leer la tabla " + quoted(name) + " (" + std::to_string(stored) +
                    " bytes).");
    }
    if (const std::error_code error = file.readExactlyAt(records.data() + headerLength, stored - headerLength, headerLength))
        throw Error("No se puede leer la tabla " + quoted(name) + ": " + reason(error) + ".");
    // A record that does not start with its deletion flag means the header does not describe
    // the records: every value read would be shifted or cut.
    for (std::size_t i = 0; i < onDisk; ++i) checkFlag(i, records[headerLength + i * recordLength]);
    loaded = true;
    std::vector<char>().swap(window);
}

void Table::Impl::readWindow(std::size_t first) const {
    const std::size_t n = std::min(onDisk - first, std::max<std::size_t>(1, kWindowBytes / recordLength));
    window.resize(n * recordLength);
    windowFirst = first;
    if (const std::error_code error =
            file.readExactlyAt(window.data(), window.size(), headerLength + first * recordLength)) {
        window.clear();
        throw Error("No se puede leer la tabla " + quoted(name) + ": " + reason(error) + ".");
    }
    for (std::size_t i = 0; i < n; ++i) {
        try {
            checkFlag(first + i, window[i * recordLength]);
        } catch (...) {
            window.clear();
            throw;
        }
    }
}

void Table::Impl::checkFlag(std::size_t i, char flag) const {
    if (flag != ' ' && flag != '*')
        damaged("el registro " + std::to_string(i + 1) + " no empieza por la marca de borrado (un blanco o «*») " +
                "sino por el byte " + std::to_string(static_cast<unsigned char>(flag)) +
                ": la cabecera no describe sus registros.");
}

void Table::Impl::requireReadable(std::size_t col) const {
    const Column& c = columns[col];
    switch (c.type) {
    case 'C':
    case 'N':
    case 'F':
    case 'L':
    case 'D':
        return;
    case 'I':
    case '+':
        if (c.width == 4) return;
        break;
    case 'O':
        if (c.width == 8) return;
        break;
    default:
        break;
    }
    throw Error("No se puede leer el campo " + quoted(c.name) + " de la tabla " + quoted(name) + ": su tipo ('" +
                u8(std::string(1, c.type)) + "', de " + std::to_string(c.width) + " bytes) no es de los que se leen.");
}

const char* Table::Impl::currentRecord() const {
    requireOpen();
    if (appending) return pending.data();
    if (current >= count)
        throw Error("La tabla " + quoted(name) + " no tiene registro actual (fin de la tabla).");
    return record(current);
}

void Table::Impl::postPending() {
    if (!writable) throw Error("No se puede escribir en la tabla " + quoted(name) + ": es de solo lectura.");
    if (count >= 0xFFFFFFFFu) throw Error("La tabla " + quoted(name) + " no admite más registros.");
    // One more record and its end mark must stay within what a table can be read back with:
    // a table written past it would be refused by every program that opens it, this one too.
    if (headerLength + (std::uint64_t{count} + 1) * recordLength + 1 > kMaxTableFile)
        throw Error("La tabla " + quoted(name) + " no admite más registros: pasaría de los 2 GB que admite una "
                    "tabla dBase.");
    posted.insert(posted.end(), pending.begin(), pending.end());
    current = count++;
    appending = false;
    for (auto& [cols, index] : indexes) addToIndex(index, cols, current);
    // Two writes a record (the record, then the header's count) cost more than the rest of
    // posting it: the records go out some hundreds of kilobytes at a time.
    if ((count - onDisk) * recordLength >= (std::size_t{1} << 18)) writePosted();
}

// Writes the records posted since the last time, the end-of-file mark after them and the
// header's date and count.
void Table::Impl::writePosted() {
    if (onDisk == count) return;
    const std::size_t from = headerLength + onDisk * recordLength;
    // The end mark follows the records.
    posted.push_back(static_cast<char>(kFileEnd));
    std::error_code error = file.writeAt(posted.data(), posted.size(), from);
    posted.pop_back();
    unsigned char head[7];
    putDateAndCount(head, static_cast<std::uint32_t>(count));
    if (!error) error = file.writeAt(head, sizeof head, 1);
    if (error)
        throw Error("No se puede grabar un registro en la tabla " + quoted(name) + ": " + reason(error) + ".");
    // What was read stays whole in memory; what was only written is read again if needed.
    if (loaded) records.insert(records.end(), posted.begin(), posted.end());
    posted.clear();
    onDisk = count;
}

Table::Table() : impl_(std::make_unique<Impl>()) {}

Table::~Table() {
    try {
        close();
    } catch (...) {
        // Closing only releases the file; nothing is left to report.
    }
}

void Table::open(const std::string& dir, const std::string& name, Mode mode) {
    close();
    auto fresh = std::make_unique<Impl>();
    Impl& t = *fresh;
    t.name = name;
    t.path = findTableFile(dir, name);
    if (t.path.empty()) {
        if (!base::directoryExists(dir)) throw Error(missingExchangeDirectoryMessage(dir));
        throw Error("No existe la tabla " + quoted(name) + " en «" + dir + "».");
    }
    std::error_code error = t.file.open(t.path, base::OpenMode::ReadWrite);
    t.writable = !error;
    if (error == std::errc::permission_denied || error == std::errc::read_only_file_system)
        error = t.file.open(t.path, base::OpenMode::Read);
    // Where a program holds a file by opening it unshared (Windows), the open itself is refused.
    if (error == std::errc::resource_unavailable_try_again)
        throw Error(tableHeldMessage(name, mode == Mode::Exclusive));
    if (error) throw Error("No se puede abrir la tabla " + quoted(name) + ": " + reason(error) + ".");

    auto failAndClose = [&](const std::string& message) {
        t.file.close();
        throw Error(message);
    };
    const std::error_code locked =
        t.file.lock(mode == Mode::Exclusive ? base::LockKind::Exclusive : base::LockKind::Shared);
    if (locked == std::errc::resource_unavailable_try_again) {
        failAndClose(tableHeldMessage(name, mode == Mode::Exclusive));
    }
    // Any other failure to lock: a file system without locks, where the table is used unlocked.

    std::uint64_t size = 0;
    if (const std::error_code sized = t.file.size(size))
        failAndClose("No se puede leer la tabla " + quoted(name) + ": " + reason(sized) + ".");
    if (size > kMaxTableFile)
        failAndClose("La tabla " + quoted(name) + " no se puede leer: su archivo tiene " + std::to_string(size) +
                     " bytes, más de los 2 GB que admite una tabla dBase.");
    // The header now (its length is in its first bytes), the records when first needed.
    const std::size_t fileSize = static_cast<std::size_t>(size);
    std::vector<char> head(std::min(fileSize, kHeaderIV));
    auto readHead = [&] {
        if (const std::error_code read = t.file.readExactlyAt(head.data(), head.size(), 0))
            failAndClose("No se puede leer la tabla " + quoted(name) + ": " + reason(read) + ".");
    };
    readHead();
    if (head.size() >= kHeaderIV) {
        const std::size_t length = get16(reinterpret_cast<const unsigned char*>(head.data()) + 8);
        if (length > head.size() && length <= fileSize) {
            head.resize(length);
            readHead();
        }
    }
    try {
        t.load(head, fileSize);
    } catch (...) {
        t.file.close();
        throw;
    }
    impl_ = std::move(fresh);
    // At the first record: unless it is deleted, which one byte tells, nothing more is read.
    Impl& opened = *impl_;
    char flag = ' ';
    if (opened.count > 0) {
        if (const std::error_code read = opened.file.readExactlyAt(&flag, 1, opened.headerLength)) {
            close();
            throw Error("No se puede leer la tabla " + quoted(name) + ": " + reason(read) + ".");
        }
        try {
            opened.checkFlag(0, flag);
        } catch (...) {
            close();
            throw;
        }
    }
    if (flag != '*') {
        opened.current = 0;
        return;
    }
    first();
}

void Table::close() {
    Impl& t = *impl_;
    if (!t.file.isOpen()) return;
    // A record appended but not posted is dropped, as when a run stops half-way through
    // filling it: only posted records are written. The table is closed even when they cannot
    // be; the failure is reported after.
    std::exception_ptr failure;
    try {
        t.writePosted();
    } catch (...) {
        failure = std::current_exception();
    }
    // Some systems report a failed write only when the file is closed.
    if (const std::error_code closed = t.file.close(); closed && !failure)
        failure = std::make_exception_ptr(
            Error("No se puede grabar la tabla " + quoted(t.name) + ": " + reason(closed) + "."));
    std::string name = t.name;
    impl_ = std::make_unique<Impl>();
    impl_->name = std::move(name);
    if (failure) std::rethrow_exception(failure);
}

bool Table::isOpen() const { return impl_->file.isOpen(); }

void Table::onTextCut(TextCutObserver observer) { impl_->textCut = std::move(observer); }
const std::string& Table::name() const { return impl_->name; }
const std::vector<Column>& Table::columns() const { return impl_->columns; }
bool Table::hasField(std::string_view field) const { return impl_->byName.count(base::upperAscii(std::string(field))) != 0; }
std::size_t Table::recordCount() const { return impl_->count; }

void Table::append() {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    t.pending.assign(t.recordLength, ' ');
    t.appending = true;
}

void Table::post() {
    Impl& t = *impl_;
    t.requireOpen();
    if (!t.appending)
        throw Error("No hay ningún registro añadido que grabar en la tabla " + quoted(t.name) + ".");
    t.postPending();
}

void Table::first() {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    t.current = 0;
    while (t.current < t.count && t.deleted(t.current)) ++t.current;
}

void Table::next() {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    if (t.current >= t.count) return;
    ++t.current;
    while (t.current < t.count && t.deleted(t.current)) ++t.current;
}

bool Table::eof() const {
    const Impl& t = *impl_;
    return !t.appending && t.current >= t.count;
}

std::size_t Table::recordNumber() const { return impl_->current + 1; }

bool Table::go(std::size_t recordNumber) {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    if (recordNumber == 0 || recordNumber > t.count || t.deleted(recordNumber - 1)) return false;
    t.current = recordNumber - 1;
    return true;
}

std::string Table::Impl::textAt(std::size_t col) const {
    requireReadable(col);
    return textOf(currentRecord(), col);
}

std::string_view Table::Impl::textViewAt(std::size_t col) const {
    requireReadable(col);
    return textViewOf(currentRecord(), col);
}

bool Table::Impl::isBlankAt(std::size_t col) const {
    requireReadable(col);
    const char* rec = currentRecord();
    if (isBinary(col)) return !binaryNumber(rec, col);
    return withoutTrailingPadding(raw(rec, col)).empty();
}

bool Table::Impl::booleanAt(std::size_t col, std::string_view field) const {
    requireReadable(col);
    const char* rec = currentRecord();
    const char type = columns[col].type;
    if (type == 'N' || type == 'F' || isBinary(col)) return realAt(col, field) != 0.0;
    std::string_view s = withoutPadding(raw(rec, col));
    return !s.empty() && std::strchr("TtYy", s.front()) != nullptr;
}

long long Table::Impl::integerAt(std::size_t col, std::string_view field) const {
    requireReadable(col);
    const char* rec = currentRecord();
    const Column& c = columns[col];
    if (c.type == 'L') return booleanAt(col, field) ? 1 : 0;
    if (isBinary(col)) return std::llround(binaryNumber(rec, col).value_or(0.0));
    const std::string_view s = storedText(rec, col);
    if (s.empty()) return 0;
    if (auto v = parseWhole(s)) return *v;
    auto v = parseNumber(s);
    if (!v || std::fabs(*v) >= 9.2e18)
        throw ValueError("'" + shownValue(s) + "' no es un valor entero válido para el campo '" + u8(field) + "'");
    return std::llround(*v);
}

double Table::Impl::realAt(std::size_t col, std::string_view field) const {
    requireReadable(col);
    const char* rec = currentRecord();
    if (columns[col].type == 'L') return booleanAt(col, field) ? 1.0 : 0.0;
    if (isBinary(col)) return binaryNumber(rec, col).value_or(0.0);
    const std::string_view s = storedText(rec, col);
    if (s.empty()) return 0.0;
    auto v = parseNumber(s);
    if (!v) throw ValueError("'" + shownValue(s) + "' no es un valor numérico válido para el campo '" + u8(field) + "'");
    return *v;
}

std::size_t Table::Impl::columnOf(Field f) const {
    requireOpen();
    if (f.column >= columns.size())
        throw Error("La tabla " + quoted(name) + " no tiene el campo número " + std::to_string(f.column + 1) + ".");
    return f.column;
}

Table::Field Table::field(std::string_view name) const {
    impl_->requireOpen();
    return Field{impl_->column(name)};
}

// By name: the record is checked before the name, so that a closed table or one at its end
// says so whatever the name.
std::string Table::text(std::string_view field) const {
    impl_->currentRecord();
    return impl_->textAt(impl_->column(field));
}
bool Table::isBlank(std::string_view field) const {
    impl_->currentRecord();
    return impl_->isBlankAt(impl_->column(field));
}
long long Table::integer(std::string_view field) const {
    impl_->currentRecord();
    return impl_->integerAt(impl_->column(field), field);
}
double Table::real(std::string_view field) const {
    impl_->currentRecord();
    return impl_->realAt(impl_->column(field), field);
}
bool Table::boolean(std::string_view field) const {
    impl_->currentRecord();
    return impl_->booleanAt(impl_->column(field), field);
}

std::string Table::text(Field f) const { return impl_->textAt(impl_->columnOf(f)); }
std::string_view Table::textView(Field f) const {
    // A text column of the current record, as lookups read them by the hundred thousand: in
    // place, without the checks that only other columns or no current record need.
    const Impl& t = *impl_;
    if (f.column < t.columns.size() && t.columns[f.column].type == 'C') {
        if (t.appending) return withoutTrailingPadding(t.raw(t.pending.data(), f.column));
        if (t.current < t.count) return withoutTrailingPadding(t.raw(t.record(t.current), f.column));
    }
    return impl_->textViewAt(impl_->columnOf(f));
}
bool Table::isBlank(Field f) const { return impl_->isBlankAt(impl_->columnOf(f)); }
// A numeric column of the current record that holds a plain whole number, "3" or "3.00" (at
// most 15 digits: exact as a double too), read in place, as imports read every placement's day
// and period; none for anything else, which integerAt and realAt then read, to the same value.
std::optional<long long> Table::Impl::plainWholeAt(Field f) const {
    if (f.column >= columns.size() || (columns[f.column].type != 'N' && columns[f.column].type != 'F'))
        return std::nullopt;
    const char* rec = appending ? pending.data() : current < count ? record(current) : nullptr;
    if (!rec) return std::nullopt;
    const std::string_view s = withoutPadding(raw(rec, f.column));
    std::size_t i = 0;
    long long v = 0;
    while (i < s.size() && i < 15 && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    if (i == 0) return std::nullopt;
    if (i < s.size()) {
        if (s[i] != '.') return std::nullopt;
        for (++i; i < s.size(); ++i)
            if (s[i] != '0') return std::nullopt;
    }
    return v;
}

long long Table::integer(Field f) const {
    if (const std::optional<long long> v = impl_->plainWholeAt(f)) return *v;
    const std::size_t col = impl_->columnOf(f);
    return impl_->integerAt(col, impl_->columns[col].name);
}
double Table::real(Field f) const {
    if (const std::optional<long long> v = impl_->plainWholeAt(f)) return static_cast<double>(*v);
    const std::size_t col = impl_->columnOf(f);
    return impl_->realAt(col, impl_->columns[col].name);
}

}  // namespace qv::tables
