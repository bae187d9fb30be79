// Locate's index: for a set of columns, a hash of the table from each key to the first record
// that has it, built on the first locate and kept up to date by post.
#include "tables/dbf_internal.h"

#include <algorithm>

namespace qv::tables {

// The form under which locate compares: character columns as text without the trailing
// blanks that the column cannot tell from padding, numeric columns by value at the
// column's decimals (so that 4, 04 and 4.0 find the stored "4").
std::string Table::Impl::searchForm(std::size_t col, std::string_view value) const {
    const Column& c = columns[col];
    if (c.type == 'C') return std::string(withoutTrailingPadding(value));
    std::string_view trimmed = withoutPadding(value);
    if (c.type == 'N' || c.type == 'F') {
        if (auto v = parseNumber(trimmed)) {
            std::string form = formatReal(*v, c.decimals);
            // A value with more decimals than the column holds is not any stored value.
            if (parseNumber(form) == v) return form;
            return "\x01" + std::string(trimmed);
        }
    }
    return std::string(trimmed);
}

void Table::Impl::appendKey(std::string& key, std::string_view part) {
    const std::uint32_t n = static_cast<std::uint32_t>(part.size());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key += part;
}

// The part of a locate key for a value: searchForm, taken in place for character columns.
void Table::Impl::appendSearchForm(std::string& key, std::size_t col, std::string_view value) const {
    if (columns[col].type == 'C') appendKey(key, withoutTrailingPadding(value));
    else appendKey(key, std::string_view(searchForm(col, value)));
}

void Table::Impl::appendKeyOf(std::string& key, std::size_t rec, const std::vector<std::size_t>& cols) const {
    for (std::size_t c : cols) {
        // A character column's text is its stored value without the trailing padding.
        if (columns[c].type == 'C') appendKey(key, withoutTrailingPadding(raw(record(rec), c)));
        else appendKey(key, std::string_view(searchForm(c, textOf(record(rec), c))));
    }
}

std::uint64_t Table::Impl::hashOf(std::string_view key) { return std::hash<std::string_view>{}(key) | 1u; }

// The first record with the key, or none.
std::optional<std::size_t> Table::Impl::find(const Index& index, const std::vector<std::size_t>& cols,
                                             std::string_view key, std::uint64_t hash) const {
    if (index.slots.empty()) return std::nullopt;
    const std::size_t mask = index.slots.size() - 1;
    for (std::size_t i = hash & mask; index.slots[i].hash != 0; i = (i + 1) & mask) {
        if (index.slots[i].hash != hash) continue;
        recordKey.clear();
        appendKeyOf(recordKey, index.slots[i].record, cols);
        if (sameBytes(recordKey, key)) return index.slots[i].record;
    }
    return std::nullopt;
}

void Table::Impl::place(Index& index, std::uint64_t hash, std::size_t rec) {
    const std::size_t mask = index.slots.size() - 1;
    std::size_t i = hash & mask;
    while (index.slots[i].hash != 0) i = (i + 1) & mask;
    index.slots[i] = {hash, rec};
    ++index.used;
}

// Adds a record under its key unless an earlier record has the key.
void Table::Impl::addToIndex(Index& index, const std::vector<std::size_t>& cols, std::size_t rec) {
    if (2 * (index.used + 1) > index.slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(16, 2 * index.slots.size()));
        old.swap(index.slots);
        index.used = 0;
        for (const Slot& slot : old)
            if (slot.hash != 0) place(index, slot.hash, slot.record);
    }
    std::string key;
    appendKeyOf(key, rec, cols);
    const std::uint64_t hash = hashOf(key);
    if (!find(index, cols, key, hash)) place(index, hash, rec);
}

bool Table::locate(std::string_view fields, const std::vector<std::string>& values) {
    std::vector<std::string_view> views(values.begin(), values.end());
    return impl_->locate(fields, views.data(), views.size());
}

bool Table::locate(std::string_view fields, std::initializer_list<std::string_view> values) {
    return impl_->locate(fields, values.begin(), values.size());
}

bool Table::Impl::locate(std::string_view fields, const std::string_view* values, std::size_t valueCount) {
    Impl& t = *this;
    t.requireOpen();
    if (t.appending) t.postPending();
    // A table is searched by the same few field lists over and over: each is read once.
    Impl::LocateSpec* spec = nullptr;
    for (Impl::LocateSpec& known : t.locateSpecs)
        if (sameBytes(known.fields, fields)) {
            spec = &known;  // each list is there once
            break;
        }
    if (!spec) {
        std::vector<std::size_t> cols;
        std::size_t from = 0;
        while (true) {
            const std::size_t semi = fields.find(';', from);
            std::string one(
                withoutPadding(std::string_view(fields).substr(from, semi == std::string::npos ? semi : semi - from)));
            cols.push_back(t.column(one));
            t.requireReadable(cols.back());
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
        auto [it, built] = t.indexes.try_emplace(cols);
        auto& index = it->second;
        if (built) {
            // The index confirms each key found on its record: those are read whole.
            if (!t.loaded) t.loadRecords();
            std::size_t size = 16;
            while (size < 2 * t.count + 2) size *= 2;
            index.slots.resize(size);
            for (std::size_t r = 0; r < t.count; ++r)
                if (!t.deleted(r)) t.addToIndex(index, cols, r);
        }
        Impl::LocateSpec& added = t.locateSpecs.emplace_back();
        added.fields = std::string(fields);
        added.cols = std::move(cols);
        added.index = &index;
        spec = &added;
    }
    const std::vector<std::size_t>& cols = spec->cols;
    if (valueCount != cols.size())
        throw Error("Para buscar en la tabla " + quoted(t.name) + " por " + quoted(fields) + " hacen falta " +
                    std::to_string(cols.size()) + " valores y se han dado " + std::to_string(valueCount) + ".");

    std::string& key = t.searchKey;
    key.clear();
    for (std::size_t i = 0; i < cols.size(); ++i) t.appendSearchForm(key, cols[i], values[i]);
    for (int k = 0; k < 2; ++k) {
        if (spec->recentFound[k] && sameBytes(spec->recentKey[k], key)) {
            t.current = spec->recentRecord[k];
            return true;
        }
    }
    const std::optional<std::size_t> found = t.find(*spec->index, cols, key, Impl::hashOf(key));
    if (!found) return false;
    t.current = *found;
    spec->recentKey[1].swap(spec->recentKey[0]);
    spec->recentRecord[1] = spec->recentRecord[0];
    spec->recentFound[1] = spec->recentFound[0];
    spec->recentKey[0] = key;
    spec->recentRecord[0] = *found;
    spec->recentFound[0] = true;
    return true;
}

}  // namespace qv::tables
