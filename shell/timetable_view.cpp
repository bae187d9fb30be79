#include "shell/timetable_view.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/text.h"
#include "shell/timetable_page.h"
#include "shell/timetable_readers.h"
#include "shell/write_back.h"
#include "xml/element_stream.h"

namespace qv::shell {

using namespace timetable;

namespace {

void checkRoots(const std::string& resultRoot, const std::string& inputRoot, const std::string& resultName,
                const std::string& inputName) {
    if (resultRoot != "datosGHC" && resultRoot != "centro")
        throw Error("El archivo " + base::quoted(resultName) +
                    " no es un resultado de Gestión Aula (datosGHC) ni de SIGAD (centro).");
    if (inputRoot != resultRoot)
        throw Error("El archivo de origen " + base::quoted(inputName) + " no es del mismo tipo que el resultado " +
                    base::quoted(resultName) + ".");
}

// The two documents read whole, path by path.
std::unique_ptr<Reading> readTrees(const xml::Document& result, const xml::Document& input,
                                   const std::string& resultName, const std::string& inputName) {
    const std::string resultRoot = result.documentElement().name();
    checkRoots(resultRoot, input.documentElement().name(), resultName, inputName);
    auto reading = readingFor(resultRoot);
    FormatReader& reader = *reading->reader;
    for (auto& source : reader.inputSources())
        for (const auto& n : input.selectNodes(source.path)) source.take(n);
    if (result.selectSingleNode(reader.timetablePath())) reader.sawTimetable();
    for (auto& source : reader.resultSources())
        for (const auto& n : result.selectNodes(source.path)) source.take(n);
    complete(*reading);
    return reading;
}

// The two files read as streams, the input first, without either's tree; none when they cannot
// be read so or are not a result and its input of one format, which their trees then say.
std::unique_ptr<Reading> readStreams(const std::string& resultPath, const std::string& inputPath) {
    if (!base::fileExists(resultPath) || !base::fileExists(inputPath)) return nullptr;
    // The input under both formats' paths: only those under its root meet anything, and the
    // root then says which reading goes on with the result.
    BothReadings readings = readingsOfBothFormats();
    std::vector<std::string> paths;
    std::vector<std::function<void(const xml::Node&)>> takes;
    for (const auto& reading : readings)
        for (auto& source : reading->reader->inputSources()) {
            paths.emplace_back(source.path);
            takes.push_back(std::move(source.take));
        }
    std::string inputRoot;
    if (!xml::streamElements(inputPath, paths, [&](std::size_t i, const xml::Node& n) { takes[i](n); }, inputRoot))
        return nullptr;
    const std::size_t format = formatOf(inputRoot);
    if (format == readings.size()) return nullptr;
    Reading& reading = *readings[format];
    FormatReader& reader = *reading.reader;

    // The result's timetable element, then what it holds.
    paths.assign(1, reader.timetablePath());
    takes.assign(1, [&reader](const xml::Node&) { reader.sawTimetable(); });
    for (auto& source : reader.resultSources()) {
        paths.emplace_back(source.path);
        takes.push_back(std::move(source.take));
    }
    std::string resultRoot;
    if (!xml::streamElements(resultPath, paths, [&](std::size_t i, const xml::Node& n) { takes[i](n); }, resultRoot) ||
        resultRoot != inputRoot)
        return nullptr;
    complete(reading);
    return std::move(readings[format]);
}

// Whether the result's file holds a text as it was written: XML has no place for the control
// characters other than tab and the line ends, which such a file could not be read back with.
bool fitsXml(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
}

// Writes on into the result's file, and keeps each element at the top of the content as it is
// written, for the page's reader to take once it is closed.
class TimetableTee final : public xml::ElementWriter {
public:
    TimetableTee(xml::ElementWriter& out, FormatReader& reader) : out_(out), reader_(reader) {}

    using ElementWriter::attribute;

    // False once something was written that the result's file cannot hold as it was given.
    bool faithful() const { return faithful_; }

    void start(std::string_view name) override {
        out_.start(name);
        if (!faithful_) return;
        WrittenElement* element = &top_;
        if (open_.empty()) top_.clear();
        else element = &open_.back()->addChild();
        element->name.assign(name);
        open_.push_back(element);
    }

    void attribute(std::string_view name, std::string_view value) override {
        out_.attribute(name, value);
        if (!faithful_ || open_.empty()) return;
        if (!fitsXml(value)) faithful_ = false;
        else open_.back()->addAttribute(name, value);
    }

    void text(std::string_view value) override {
        out_.text(value);
        if (!faithful_ || open_.empty()) return;
        if (!fitsXml(value)) faithful_ = false;
        // An element's text is all the text inside it.
        for (WrittenElement* element : open_) element->text.append(value);
    }

    void end() override {
        out_.end();
        if (!faithful_ || open_.empty()) return;
        open_.pop_back();
        if (!open_.empty() || top_.name != reader_.placementName()) return;
        try {
            reader_.written(top_);
        } catch (...) {
            // The result is written all the same; its page is then made from the files.
            faithful_ = false;
        }
    }

private:
    xml::ElementWriter& out_;
    FormatReader& reader_;
    WrittenElement top_;  // the element being written, its room used again for the next
    std::vector<WrittenElement*> open_;
    bool faithful_ = true;
};

}  // namespace

struct ImportTimetablePage::State {
    // The input under both formats' paths, as files are read: only those under its root meet
    // anything, and the root then says which reading goes on with the result.
    BothReadings readings = readingsOfBothFormats();
    std::vector<std::function<void(const xml::Node&)>> takes;
    xml::ElementVisit elements;
    // Whether the input holds a timetable, in either format, and its placements.
    std::array<bool, 2> inputTimetable{};
    std::array<std::size_t, 2> inputPlacements{};
    std::size_t placementsKept = 0;  // the input's, in a result that keeps its content
    bool failed = false;  // a step that could not take its element
    std::unique_ptr<Reading> reading;  // the format's, once the input is loaded
    bool ready = false;
};

ImportTimetablePage::ImportTimetablePage() : state_(std::make_unique<State>()) {
    State& s = *state_;
    for (std::size_t format = 0; format < s.readings.size(); ++format) {
        FormatReader& reader = *s.readings[format]->reader;
        for (auto& source : reader.inputSources()) {
            s.elements.paths.push_back(source.path);
            s.takes.push_back(std::move(source.take));
        }
        // A timetable that the school's file holds already and the result keeps is read from
        // the result before the new one; the files tell that one.
        s.elements.paths.emplace_back(reader.timetablePath());
        s.takes.emplace_back([&s, format, placement = reader.placementName()](const xml::Node& timetable) {
            s.inputTimetable[format] = true;
            s.inputPlacements[format] += timetable.children(placement).size();
        });
    }
    s.elements.visit = [&s](std::size_t i, const xml::Node& n) {
        if (s.failed) return;
        try {
            s.takes[i](n);
        } catch (...) {
            // The import goes on; the page is then made from the files.
            s.failed = true;
        }
    };
}

const xml::ElementVisit& ImportTimetablePage::inputElements() const { return state_->elements; }

void ImportTimetablePage::inputLoaded(const std::string& rootName, bool keepsInput, bool elementsGiven) {
    State& s = *state_;
    const std::size_t format = formatOf(rootName);
    if (format < s.readings.size() && elementsGiven && keepsInput) s.placementsKept = s.inputPlacements[format];
    if (format == s.readings.size() || !elementsGiven || s.failed || (keepsInput && s.inputTimetable[format])) return;
    s.reading = std::move(s.readings[format]);
}

ImportTimetablePage::~ImportTimetablePage() = default;

void ImportTimetablePage::write(xml::ElementWriter& out, const xml::Document& result, const xml::Node& container,
                                const std::function<void(xml::ElementWriter&)>& content) {
    state_->ready = false;
    if (!state_->reading) {
        content(out);
        return;
    }
    FormatReader& reader = *state_->reading->reader;
    // The content goes into the result's only timetable, where the page's reader looks for it.
    const std::string timetable = reader.timetablePath();
    const std::vector<xml::Node> timetables = result.selectNodes(timetable);
    if (timetables.size() != 1 || !(timetables.front() == container)) {
        content(out);
        return;
    }
    reader.sawTimetable();
    TimetableTee tee(out, reader);
    content(tee);
    state_->ready = tee.faithful();
}

bool ImportTimetablePage::ready() const { return state_->ready; }

std::size_t ImportTimetablePage::placementsKept() const { return state_->placementsKept; }

std::string ImportTimetablePage::writeFile(const std::string& pagePath, const std::string& resultPath,
                                           const std::string& inputPath, const std::vector<std::string>& leftOut,
                                           bool withLeftOut) {
    if (!ready()) return writeTimetableViewFiles(pagePath, resultPath, inputPath, leftOut, withLeftOut);
    state_->ready = false;  // the reading is completed once
    complete(*state_->reading);
    const std::string resultName = base::fileNameOf(resultPath);
    const std::string inputName = base::fileNameOf(inputPath);
    writePageFile(pagePath, state_->reading->t, resultName, inputName, leftOut, withLeftOut);
    return inputMatchWarning(state_->reading->t, resultName, inputName);
}

std::string renderTimetableView(const xml::Document& result, const xml::Document& input,
                                const std::string& resultName, const std::string& inputName,
                                const std::vector<std::string>& leftOut, bool withLeftOut) {
    const auto reading = readTrees(result, input, resultName, inputName);
    return renderPage(reading->t, resultName, inputName, leftOut, withLeftOut);
}

std::string writeTimetableViewFiles(const std::string& pagePath, const std::string& resultPath,
                                    const std::string& inputPath, const std::vector<std::string>& leftOut,
                                    bool withLeftOut) {
    const std::string resultName = base::fileNameOf(resultPath);
    const std::string inputName = base::fileNameOf(inputPath);
    std::unique_ptr<Reading> reading = readStreams(resultPath, inputPath);
    if (!reading) {
        // A file the stream cannot take (missing, not well-formed, with a document type) or
        // files that are not a result and its input: read whole, which says what is wrong.
        auto load = [](xml::Document& doc, const std::string& path) {
            if (!base::fileExists(path)) throw Error("No existe el archivo " + base::quoted(path) + ".");
            const auto loaded = doc.load(path);
            if (!loaded.ok) throw Error(invalidXmlMessage(loaded));
        };
        xml::Document result, input;
        load(result, resultPath);
        load(input, inputPath);
        reading = readTrees(result, input, resultName, inputName);
    }

    writePageFile(pagePath, reading->t, resultName, inputName, leftOut, withLeftOut);
    return inputMatchWarning(reading->t, resultName, inputName);
}

std::string timetableViewPath(const std::string& resultPath) {
    const std::string name = base::fileNameOf(resultPath);
    const std::string folder = resultPath.substr(0, resultPath.size() - name.size());
    const auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    // A result that is itself called .html keeps its whole name, so the page never replaces it.
    if (dot != std::string::npos && base::equalNoCase(name.substr(dot), ".html")) stem = name;
    return folder + stem + ".html";
}

std::string timetableInputOf(const std::string& resultPath) {
    static const std::string prefix = "ResultadoQuorvel";
    const std::string name = base::fileNameOf(resultPath);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
    return resultPath.substr(0, resultPath.size() - name.size()) + name.substr(prefix.size());
}

}  // namespace qv::shell
