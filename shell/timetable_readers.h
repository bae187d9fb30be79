// The readers of the two formats: what each takes from the school's file and from the result
// (or from what an import writes into it) to make the page's timetable.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/timetable_model.h"
#include "xml/document.h"

namespace qv::shell::timetable {

// An element of the result's timetable as the import wrote it, before the file holds it,
// answering what the page's readers ask of a placement as the file read back would: texts
// Windows-1252, an element's text that of all it holds.
class WrittenElement {
public:
    // Empties the element, keeping the room its parts took: the next element written is
    // usually shaped as the last, and is then put together without allocating.
    void clear() {
        name.clear();
        text.clear();
        attributeChars_.clear();
        attributeCount_ = 0;
        childCount_ = 0;
    }
    // The names and values go one after the other into one text rather than a string each:
    // a placement's attributes are copied once for every placement written.
    void addAttribute(std::string_view attributeName, std::string_view value) {
        if (attributeCount_ == attributes_.size()) attributes_.emplace_back();
        attributes_[attributeCount_++] = {attributeChars_.size(), attributeName.size(), value.size()};
        attributeChars_.append(attributeName).append(value);
    }
    WrittenElement& addChild() {
        if (childCount_ == children_.size()) children_.emplace_back();
        WrittenElement& child = children_[childCount_++];
        child.clear();
        return child;
    }
    // The value of the first attribute of that name, valid until the element changes.
    std::optional<std::string_view> attribute(std::string_view wanted) const {
        const char* chars = attributeChars_.data();
        for (std::size_t i = 0; i < attributeCount_; ++i) {
            const Attribute& a = attributes_[i];
            if (a.nameSize == wanted.size() && std::char_traits<char>::compare(chars + a.at, wanted.data(), a.nameSize) == 0)
                return std::string_view(chars + a.at + a.nameSize, a.valueSize);
        }
        return std::nullopt;
    }
    // The first child of that name, or an element without anything.
    const WrittenElement& firstChild(std::string_view wanted) const {
        static const WrittenElement none;
        for (std::size_t i = 0; i < childCount_; ++i)
            if (children_[i].name == wanted) return children_[i];
        return none;
    }
    std::string_view childText(std::string_view wanted) const { return firstChild(wanted).text; }

    std::string name;
    std::string text;

private:
    struct Attribute {
        std::size_t at;  // where its name starts in attributeChars_, its value following
        std::size_t nameSize;
        std::size_t valueSize;
    };
    std::string attributeChars_;
    std::vector<Attribute> attributes_;     // the first attributeCount_ are this element's
    std::vector<WrittenElement> children_;  // the first childCount_ are
    std::size_t attributeCount_ = 0;
    std::size_t childCount_ = 0;
};

// What a format reads: the elements it takes from the input and from the result, each by its
// path and the reader's step for one of them. The input's elements of different paths may come
// in any order among themselves (as the file has them, or path by path); every one of the
// input's comes before the result's.
class FormatReader {
public:
    struct Source {
        std::string path;
        std::function<void(const xml::Node&)> take;
    };
    virtual ~FormatReader() = default;
    // Where the result holds its timetable, the element whose presence makes it a result.
    virtual const char* timetablePath() const = 0;
    virtual std::vector<Source> inputSources() = 0;
    // The result's placements: the timetable's children of one name.
    std::vector<Source> resultSources() {
        return {{std::string(timetablePath()) + "/" + placementName(), [this](const xml::Node& n) { read(n); }}};
    }
    virtual const char* placementName() const = 0;
    // One placement, from the result's file or as an import writes it.
    virtual void read(const xml::Node& placement) = 0;
    virtual void written(const WrittenElement& placement) = 0;
    // Once the result holds its timetable.
    void sawTimetable() { sawTimetable_ = true; }
    // After the last element: what is missing, or a result without a timetable refused.
    virtual void finish() = 0;
    // Whether the school's file has what a placement places (its subject key), whether it lists
    // any at all, and whether a placement's key of a kind is one of the format's identifiers
    // that only the file gives (not a short code the tables may have numbered).
    virtual bool subjectInInput(std::uint32_t subjectKey) const = 0;
    virtual bool subjectsListed() const = 0;
    virtual bool identifies(Kind kind) const = 0;

protected:
    explicit FormatReader(Timetable& t) : t_(t) {}
    // The name of a key, or the key itself.
    std::uint32_t nameOr(const std::unordered_map<std::string, std::uint32_t>& names, const std::string& key) {
        const auto it = names.find(key);
        return it != names.end() ? it->second : t_.texts.id(key);
    }

    // What one attribute or text of the last placement gave: placements come in runs that
    // repeat a subject, a group, a teacher or a room, and a text given again is then not
    // trimmed and looked up again.
    struct Remembered {
        // Whether `given` is what was given last; else it is remembered, for the caller to
        // set what it gives.
        bool holds(std::string_view text) {
            if (known && text == given) return true;
            given.assign(text);
            known = true;
            return false;
        }
        std::string given;
        bool known = false;
        std::uint32_t key = 0;   // the key's number among the texts, or the period's
        std::uint32_t name = 0;  // the number of what the cell shows for it
    };

    Timetable& t_;
    bool sawTimetable_ = false;
};

// The reading of one format into its timetable.
struct Reading {
    Timetable t;
    std::unique_ptr<FormatReader> reader;
};

// The reading of the format whose root element this is; none for another root.
std::unique_ptr<Reading> readingFor(const std::string& root);
// A reading of each format, in the order formatOf numbers them: an input is read under both
// formats' paths until its root says which it is.
using BothReadings = std::array<std::unique_ptr<Reading>, 2>;
BothReadings readingsOfBothFormats();
// The number of the format whose root element this is; 2 (no reading) for another root.
std::size_t formatOf(const std::string& root);
// What the page shows once everything is read.
void complete(Reading& reading);

}  // namespace qv::shell::timetable
