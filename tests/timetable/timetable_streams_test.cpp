// The page written from the two files, read as streams, is byte for byte the page that the two
// documents' whole trees give, or the same refusal: for every form of file a school system or
// a hand may write, and for files the stream cannot take and reads whole.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "base/error.h"
#include "shell/timetable_view.h"
#include "shell/write_back.h"
#include "support/temp_dir.h"
#include "xml/document.h"

using qv::test::readFile;
using qv::test::TempDir;

namespace {

// The declaration ends in a newline so that the root starts on its own line. It is gaFile's
// default and heads both SIGAD files. A test that wants another encoding, or no declaration,
// passes its own string instead.
const char* kUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The three teachers differ in how the full name arrives. The first is plain accented text. The
// second is split over text, a CDATA section and an entity, and reads "José <Pérez> & Cía" once
// joined. The third has no full name and follows a comment. A stream hands such a name over in
// pieces, where a tree holds it whole.
const std::string kTeachers =
    "<profesores>\n"
    "  <profesor><nombre>GARCIA L</nombre><nombreCompleto>Lucía García</nombreCompleto></profesor>\n"
    "  <profesor><nombre>PEREZ J</nombre><nombreCompleto>José <![CDATA[<Pérez>]]> &amp; Cía</nombreCompleto></profesor>\n"
    "  <!-- sin nombre completo --><profesor><nombre>RUIZ A</nombre></profesor>\n"
    "</profesores>\n";
// The second name reads "Lab <1>" once unescaped. kGaTimetable names the same room in an
// attribute, so the two match only after both have been unescaped.
const std::string kRooms = "<aulas><aula><nombre>Aula 101</nombre></aula><aula><nombre>Lab &lt;1&gt;</nombre></aula></aulas>\n";
// A group holding elements named as those the page reads elsewhere: only their own paths count.
const std::string kGroups =
    "<grupos><grupo><nombre>1º ESO A</nombre><profesores><profesor><nombre>NO</nombre></profesor></profesores>"
    "</grupo><?nota dentro?><grupo><nombre>1º ESO B</nombre></grupo></grupos>\n";
// The sessions vary in what they hold. Session 1 has its hours in the second distribucionVariable,
// after an empty one. Session 2 carries codigo with spaces around it instead of id, tarea instead
// of materia, and no hours. Session 3 asks for "2,5", with a decimal comma.
const std::string kSessions =
    "<sesionesLectivas>"
    "<sesion id=\"1\"><materia>Matemáticas</materia><profesor>GARCIA L</profesor><grupo>1º ESO A</grupo>"
    "<distribucionSemanal><distribucionVariable/><distribucionVariable><numSesiones>3</numSesiones>"
    "</distribucionVariable></distribucionSemanal></sesion>"
    "<sesion codigo=\" 2 \"><tarea>Guardia</tarea><profesor>PEREZ J</profesor><grupo>1º ESO B</grupo></sesion>"
    "<sesion id=\"3\"><materia>Inglés</materia><profesor>RUIZ A</profesor><grupo>1º ESO B</grupo>"
    "<distribucionSemanal><distribucionVariable><numSesiones>2,5</numSesiones></distribucionVariable>"
    "</distribucionSemanal></sesion>"
    "</sesionesLectivas>\n";
// Of the three periods one has both times, one has just its start and one has neither.
// kGaTimetable also uses day 2, period 4, which no frame lists.
const std::string kFrames =
    "<marcosDeHorario><marcoHorario id=\"1\">"
    "<tramo><dia>0</dia><indice>1</indice><horaEntrada>08:30:00</horaEntrada><horaSalida>09:25:00</horaSalida></tramo>"
    "<tramo><dia>0</dia><indice>2</indice><horaEntrada>09:25:00</horaEntrada></tramo>"
    "<tramo><dia>1</dia><indice>1</indice></tramo>"
    "</marcoHorario></marcosDeHorario>\n";
// Result and input are both built on this body, so the timetable is the one thing a plain result
// adds. Cases that need something before or after it join the parts again by hand.
const std::string kGaBody = kTeachers + kRooms + kGroups + kSessions + kFrames;

// aulaAttr goes into the tag as it stands, so it must begin with a space and be escaped already: "
// id=\"Aula 101\"" gives <aula id="Aula 101">, and an empty string gives <aula>. The session and
// teacher are not escaped either.
std::string tramo(const std::string& day, const std::string& index, const std::string& aulaAttr,
                  const std::string& session, const std::string& teacher) {
    return "<tramo dia=\"" + day + "\" indice=\"" + index + "\"><aula" + aulaAttr + "><sesion>" + session +
           "</sesion><profesor>" + teacher + "</profesor></aula></tramo>\n";
}

// Two classes of García at once, a generic room, a session and a teacher the input does not
// know, and a placement without a valid day.
const std::string kGaTimetable =
    "<horario>\n" + tramo("0", "1", " id=\"Aula 101\"", "1", "GARCIA L") +
    tramo("0", "1", " id=\"Lab &lt;1&gt;\"", "2", "GARCIA L") + tramo("1", "2", " anonima=\"\"", "1", "GARCIA L") +
    tramo("1", "1", " anonima=\"Taller\"", "3", "RUIZ A") + tramo("2", "4", " id=\"Sala nueva\"", "99", "NUEVO") +
    tramo("x", "1", "", "3", "RUIZ A") + "</horario>\n";

// The body must already be in the encoding that the declaration names, since nothing is converted
// here. The root's tags are plain ASCII, so they suit the encodings used in this test. An empty
// declaration leaves the file without one.
std::string gaFile(const std::string& body, const std::string& declaration = kUtf8) {
    return declaration + "<datosGHC>\n" + body + "</datosGHC>\n";
}

// The values include repeats and gaps on purpose. M1 is named twice, M2 and G2 have empty names,
// and P2 has an abbreviation alone. The same subject, group and teacher are asked for twice, with
// 4 hours and with 1. One assignment lacks its group and teacher and has "x" for its hours.
const std::string kSigadInput =
    std::string(kUtf8) +
    "<centro codigo_interno=\"1\" nombre=\"IES\">\n"
    // What is asked for before the names it uses: the page waits for the placements to count it.
    "<asignaturas><dasignatura cgrupo=\"G1\" casig=\"M1\" cprofe=\"P1\" nhoras=\"4\"/>"
    "<dasignatura cgrupo=\"G2\" casig=\"M2\" cprofe=\"\" nhoras=\"1,5\"/>"
    "<dasignatura cgrupo=\"G1\" casig=\"M1\" cprofe=\"P1\" nhoras=\"1\"/><dasignatura casig=\"M1\" nhoras=\"x\"/>"
    "</asignaturas>\n"
    "<materias><dmaterias codigo=\"M1\" nombre=\"Matemáticas\"/><dmaterias codigo=\"M2\" nombre=\"\"/>"
    "<dmaterias codigo=\"M1\" nombre=\"Otra\"/></materias>\n"
    "<profesores><profesor codigo=\"P1\" abrev=\"RUIZ A\" nombre=\"Ana\" apellido1=\"Ruiz\" apellido2=\"\"/>"
    "<profesor codigo=\"P2\" abrev=\"SOLO\"/></profesores>\n"
    "<aulas><daula codigo=\"A1\" nombre=\"Aula &amp; 1\"/></aulas>\n"
    "<grupos><dgrupo codigo=\"G1\" nombre=\"1 ESO A\"/><dgrupo codigo=\"G2\" nombre=\"\"/></grupos>\n"
    "</centro>\n";

// The arguments go between the quotes unescaped, so they must hold no markup. The first piece is
// made a std::string because two char pointers cannot be joined with +.
std::string dsolucion(const char* subject, const char* group, const char* teacher, const char* room, const char* day,
                      const char* hour) {
    return std::string("<dsolucion casig=\"") + subject + "\" cgrupo=\"" + group + "\" cprofe=\"" + teacher +
           "\" caula=\"" + room + "\" dia=\"" + day + "\" hora=\"" + hour + "\"/>\n";
}

// The first two placements are identical and so fall on the same cell. The third has no teacher or
// room and an hour of "2,5". The fourth names codes that kSigadInput lacks, on day 6 at "08:00".
// The last has a day that begins with a digit but is not a number.
const std::string kSigadResult =
    std::string(kUtf8) + "<centro codigo_interno=\"1\">\n<solucion_horario>\n" +
    dsolucion("M1", "G1", "P1", "A1", "1", "1") + dsolucion("M1", "G1", "P1", "A1", "1", "1") +
    dsolucion("M2", "G2", "", "", "3", "2,5") + dsolucion("M9", "G9", "P9", "A9", "6", "08:00") +
    dsolucion("M1", "G1", "P1", "A1", "0x", "1") + "</solucion_horario>\n</centro>\n";

// The example school with a timetable appended to it, as an import writes it.
std::string exampleResult(const std::string& example, const std::string& rootEnd, const std::string& timetable) {
    // The path is built from the source folder that the build defines, so the test does not depend
    // on the folder it is run from.
    std::string text = readFile(std::string(QV_SOURCE_DIR) + "/examples/" + example);
    // The search runs from the end to find the root's own closing tag, so the timetable becomes
    // the root's last child.
    const auto at = text.rfind(rootEnd);
    EXPECT_NE(at, std::string::npos) << example;
    // EXPECT_NE reports a missing tag but does not stop, and inserting at npos would throw
    // std::out_of_range. The text then goes back unchanged.
    if (at != std::string::npos) text.insert(at, timetable);
    return text;
}

// refused comes last and defaults to false, so the rows that give a page can leave it out. It
// tells the test which of the two outcomes both readings must reach.
struct Case {
    const char* what;
    std::string result, input;
    bool refused = false;
};

std::vector<Case> cases() {
    const std::string gaResult = gaFile(kGaBody + kGaTimetable);
    const std::string gaInput = gaFile(kGaBody);
    // The bodies put under this declaration are converted to Windows-1252. That holds because
    // their accented letters and "º" have the same bytes in both encodings.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    const std::string cp1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";
    const std::string doctype =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE datosGHC [<!ENTITY gl \"Lucía García\">]>\n";
    // Only the first occurrence is replaced, which is García's full name in kTeachers. Once
    // expanded it reads "Lucía García (entidad)", unlike the name in the other file, so a page
    // that lost the entity or took the name from the wrong document would differ.
    std::string withEntity = kGaBody;
    withEntity.replace(withEntity.find("Lucía García"), std::string("Lucía García").size(), "&gl; (entidad)");
    // In these rows the result comes before the input. Both are strings, so swapping them would
    // still compile.
    return {
        {"Gestión Aula", gaResult, gaInput},
        {"Gestión Aula in ISO-8859-1", gaFile(qv::utf8ToCp1252(kGaBody + kGaTimetable), latin1),
         gaFile(qv::utf8ToCp1252(kGaBody), latin1)},
        {"Gestión Aula in windows-1252 beside UTF-8", gaFile(qv::utf8ToCp1252(kGaBody + kGaTimetable), cp1252),
         gaInput},
        {"without declarations", gaFile(kGaBody + kGaTimetable, ""), gaFile(kGaBody, "")},
        {"comments and processing instructions around the roots",
         gaFile(kGaBody + kGaTimetable, std::string(kUtf8) + "<!-- antes -->\n<?pi uno?>\n") + "<!-- despues -->\n",
         "<?pi dos?>" + gaFile(kGaBody, "") + "<?fin?>"},
        {"two timetables, the first empty, and two lists of teachers",
         gaFile(kGaBody + "<horario/>" + kGaTimetable + kTeachers), gaFile(kTeachers + kGaBody)},
        {"an empty timetable", gaFile(kGaBody + "<horario></horario>"), gaInput},
        {"a default namespace", "<datosGHC xmlns=\"urn:ghc\">" + kGaBody + kGaTimetable + "</datosGHC>",
         "<datosGHC xmlns=\"urn:ghc\">" + kGaBody + "</datosGHC>"},
        {"an input whose document type defines an entity", gaResult, doctype + "<datosGHC>" + withEntity + "</datosGHC>"},
        {"a result with a document type", doctype + "<datosGHC>" + withEntity + kGaTimetable + "</datosGHC>", gaInput},
        {"SIGAD", kSigadResult, kSigadInput},
        {"the Gestión Aula example",
         exampleResult("instituto-gestion-aula.xml", "</datosGHC>",
                       "<horario>" + tramo("0", "1", "", "1001", "x") + tramo("0", "1", "", "1002", "y") +
                           tramo("4", "6", "", "1003", "") + "</horario>"),
         readFile(std::string(QV_SOURCE_DIR) + "/examples/instituto-gestion-aula.xml")},
        {"the SIGAD example",
         exampleResult("instituto-sigad.xml", "</centro>",
                       "<solucion_horario>" + dsolucion("100019", "400000", "200024", "", "1", "1") +
                           dsolucion("100018", "400000", "200019", "", "2", "3") + "</solucion_horario>"),
         readFile(std::string(QV_SOURCE_DIR) + "/examples/instituto-sigad.xml")},
        // Refused alike.
        {"a result of another root", "<otro><horario/></otro>", gaInput, true},
        {"a prefixed root", "<g:datosGHC xmlns:g=\"urn:g\"><horario/></g:datosGHC>", gaInput, true},
        {"an input of the other format", gaResult, kSigadInput, true},
        {"a Gestión Aula result without a timetable", gaInput, gaInput, true},
        {"a SIGAD result without a timetable", kSigadInput, kSigadInput, true},
        {"an empty root", "<datosGHC/>", gaInput, true},
        {"a result cut short", gaResult.substr(0, gaResult.size() / 2), gaInput, true},
        {"an input with content after its root", gaResult, gaInput + "<otro/>", true},
        {"an undefined entity in the input", gaResult, gaFile("<grupos><grupo>&nada;</grupo></grupos>"), true},
    };
}

// The page or the refusal, from the whole trees.
std::string fromTrees(const std::string& resultPath, const std::string& inputPath) {
    try {
        qv::xml::Document result, input;
        // The pairs hold pointers so that the loop fills the two documents declared above. The
        // result is loaded first, so when both files are bad its message is the one reported.
        for (auto [doc, path] : {std::pair{&result, resultPath}, std::pair{&input, inputPath}}) {
            const auto loaded = doc->load(path);
            // load reports a failure in its return value. Throwing it as an Error sends it through
            // the same handler as a refusal by the renderer, so the message can be compared with
            // the one the files give.
            if (!loaded.ok) throw qv::Error(qv::shell::invalidXmlMessage(loaded));
        }
        // The two names must be those the test gives the files on disk. fromFiles passes paths
        // alone, and its page must still match byte for byte.
        return qv::shell::renderTimetableView(result, input, "ResultadoQuorvelcentro.xml", "centro.xml",
                                              {"omitida <1>"}, true);
    } catch (const qv::Error& e) {
        // The prefix puts pages and refusals in one string type: one comparison covers both, and
        // the test can tell them apart by how the string starts.
        return std::string("refused: ") + e.what();
    }
}

// The page or the refusal, from the files.
std::string fromFiles(const std::string& pagePath, const std::string& resultPath, const std::string& inputPath) {
    try {
        // The list of left-out placements and the flag after it are the same in all three helpers,
        // since they are part of what the page is made from.
        qv::shell::writeTimetableViewFiles(pagePath, resultPath, inputPath, {"omitida <1>"}, true);
        return readFile(pagePath);
    } catch (const qv::Error& e) {
        // This holds only if pagePath did not exist before the call, so callers must give a path
        // in a fresh folder or a name not used yet.
        EXPECT_FALSE(std::ifstream(pagePath).good()) << "a page beside a refusal";
        return std::string("refused: ") + e.what();
    }
}

// The page or the refusal, as an import makes it.
std::string fromImport(qv::shell::ImportTimetablePage& page, const TempDir& dir, const std::string& resultPath,
                       const std::string& inputPath) {
    // The page has the result's name with another extension. The import test gives fromFiles a
    // different name, so neither page overwrites the other.
    const std::string pagePath = dir.file("ResultadoQuorvelcentro.html");
    try {
        page.writeFile(pagePath, resultPath, inputPath, {"omitida <1>"}, true);
        return readFile(pagePath);
    } catch (const qv::Error& e) {
        return std::string("refused: ") + e.what();
    }
}

}  // namespace

TEST(TimetableViewStreams, ThePageFromTheFilesIsThePageFromTheTrees) {
    for (const auto& c : cases()) {
        // A new folder for each case keeps a page from an earlier case from being taken for one
        // written beside a refusal.
        TempDir dir;
        const std::string result = dir.write("ResultadoQuorvelcentro.xml", c.result);
        const std::string input = dir.write("centro.xml", c.input);
        // The trees' answer is the reference. It is also checked against the case's refused flag,
        // by looking for the prefix at position 0 and nowhere else.
        const std::string expected = fromTrees(result, input);
        EXPECT_EQ(fromFiles(dir.file("ResultadoQuorvelcentro.html"), result, input), expected) << c.what;
        // Two paths that both always refused would compare equal.
        EXPECT_EQ(expected.rfind("refused: ", 0) == 0, c.refused) << c.what << ": " << expected.substr(0, 300);
    }
}

namespace {

// The timetable an import writes, through the writer its save gives it.
void gaTramo(qv::xml::ElementWriter& w, const std::string& day, const std::string& room, const std::string& session,
             const std::string& teacher) {
    // The elements nest as tramo, aula, then sesion and profesor side by side, and each end closes
    // the innermost one still open. The period is always "1", so two calls with the same day fall
    // in the same period.
    w.start("tramo");
    w.attribute("dia", day);
    w.attribute("indice", "1");
    w.start("aula");
    // An empty room leaves the attribute out altogether, as a placement without a room, rather
    // than writing an empty id.
    if (!room.empty()) w.attribute("id", room);
    w.start("sesion");
    w.text(session);
    w.end();
    w.start("profesor");
    w.text(teacher);
    w.end();
    w.end();
    w.end();
}

void dsolucionWritten(qv::xml::ElementWriter& w, const std::string& subject, const std::string& group,
                      const std::string& teacher, const std::string& room, const std::string& day) {
    w.start("dsolucion");
    // The first pair spells out its type so that the braced pairs after it can take the same one.
    // Empty values are still written, as empty attributes, unlike the room in gaTramo.
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"casig", subject}, {"cgrupo", group},
                                      {"cprofe", teacher}, {"caula", room}, {"dia", day}, {"hora", "1"}})
        w.attribute(name, value);
    w.end();
}

// The placements are a function and not text because the save calls it while it writes the result.
// The flag is false both where the page has to come from the files and where the save itself may
// fail.
struct Import {
    const char* what;
    std::string input;  // UTF-8 unless declared otherwise
    bool sigad;
    std::function<void(qv::xml::ElementWriter&)> write;  // Windows-1252, as an import writes
    bool fromWhatWasWritten;  // whether the page is made without reading the files again
};

std::vector<Import> imports() {
    const auto gaTimetable = [](qv::xml::ElementWriter& w) {
        gaTramo(w, "0", "Aula 101", "1", "GARCIA L");
        gaTramo(w, "0", "Aula 101", "1", "PEREZ J");  // a clash
        gaTramo(w, "1", "", "3", "RUIZ A");
        gaTramo(w, "2", "Sala nueva", "99", "NUEVO");
    };
    // Texts that the result's file holds escaped, as references or in another encoding.
    const auto oddTexts = [](qv::xml::ElementWriter& w) {
        // The byte 0x81 is added after the conversion because alone it is not valid UTF-8.
        // Windows-1252 assigns it no character, and "€" is a character that ISO-8859-1 lacks.
        gaTramo(w, "0", "Lab <1> & \"2\"", "1", qv::utf8ToCp1252("MUÑOZ €") + "\x81");
        // An XML reader turns a literal tab or line break in an attribute into a space, and CR LF
        // in text into LF. These characters therefore come back from the file unchanged only if
        // they were written as references.
        gaTramo(w, "1", "Aula\t101\r\n", "3", " RUIZ A\r\n");
    };
    const auto sigadTimetable = [](qv::xml::ElementWriter& w) {
        dsolucionWritten(w, "M1", "G1", "P1", "A1", "1");
        dsolucionWritten(w, "M2", "G2", "", "", "3");
        dsolucionWritten(w, "M9", "G9", "P9", "A9", "x");
    };
    // Placements that repeat what the one before gave, or give it again after another, or the
    // same once trimmed; texts written in pieces; more inside a placement than the page reads.
    const auto gaRuns = [](qv::xml::ElementWriter& w) {
        // From one call to the next some fields stay and others change: first the day alone, then
        // spaces around the same names, then an unknown session without a room, then no teacher.
        // The last call returns to the first placement's names, so nothing kept from the one
        // before may be used wrongly.
        gaTramo(w, "0", "Aula 101", "1", "GARCIA L");
        gaTramo(w, "1", "Aula 101", "1", "GARCIA L");
        gaTramo(w, "2", " Aula 101\t", "1", " GARCIA L");
        gaTramo(w, "3", "", "99", "GARCIA L");
        gaTramo(w, "4", "Lab <1>", "99", "");
        gaTramo(w, "0", "Aula 101", "1", "GARCIA L");
        // This placement is written by hand because gaTramo cannot put an element before the room,
        // split a text or nest one inside the teacher.
        w.start("tramo");
        w.attribute("dia", "1");
        w.attribute("indice", " 2");
        w.start("nota");
        w.text("antes del aula");
        w.end();
        w.start("aula");
        w.attribute("anonima", "Taller");
        w.start("sesion");
        // The two pieces join to " 3", which is session 3 once trimmed. Taking the first piece
        // alone would give a blank session.
        w.text(" ");
        w.text("3");
        w.end();
        // The teacher's text continues inside a child element: "RUIZ" and then " A". The page made
        // while writing must treat the nested part just as the page read from the file does.
        w.start("profesor");
        w.text("RUIZ");
        w.start("cargo");
        w.text(" A");
        w.end();
        w.end();
        w.end();
        w.start("aula");  // a second room: the first one stands
        w.attribute("id", "Aula 101");
        w.end();
        w.end();
        w.start("tramo");  // no day, no period, no room
        w.start("aula");
        w.start("sesion");
        w.text("1");
        w.end();
        w.end();
        w.end();
    };
    const auto sigadRuns = [](qv::xml::ElementWriter& w) {
        // The codes repeat while the day changes, then come with spaces and no room, then with
        // another subject, and then as at first. The sixth has no group or day and names P2, which
        // has no full name in the input.
        dsolucionWritten(w, "M1", "G1", "P1", "A1", "1");
        dsolucionWritten(w, "M1", "G1", "P1", "A1", "2");
        dsolucionWritten(w, " M1", "G1 ", "P1", "", "2");
        dsolucionWritten(w, "M2", "G1", "P1", "A1", "2");
        dsolucionWritten(w, "M1", "G1", "P1", "A1", "4");
        dsolucionWritten(w, "M1", "", "P2", "A1", "");
        w.start("dsolucion");  // hours of their own, and an element inside
        w.attribute("casig", "M1");
        w.attribute("cgrupo", "G1");
        w.attribute("cprofe", "P1");
        w.attribute("dia", "5");
        w.attribute("hora", " 08:00 ");
        w.start("nota");
        w.text("dentro");
        w.end();
        w.end();
        w.start("dsolucion");  // nothing at all
        w.end();
        // The first placement's codes come again right after an element with no attributes, so the
        // empty one must neither keep the earlier values nor leave its blanks to this one.
        dsolucionWritten(w, "M1", "G1", "P1", "A1", "3");
    };
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    // SIGAD rows set the third value to true, which decides how the input is loaded and where the
    // placements go. It must agree with the format of the input and of the function in the same
    // row.
    return {
        {"Gestión Aula placements in runs, in pieces and holding more", gaFile(kGaBody), false, gaRuns, true},
        {"SIGAD placements in runs and holding more", kSigadInput, true, sigadRuns, true},
        {"Gestión Aula", gaFile(kGaBody), false, gaTimetable, true},
        {"Gestión Aula in ISO-8859-1", gaFile(qv::utf8ToCp1252(kGaBody), latin1), false, gaTimetable, true},
        {"a default namespace", "<datosGHC xmlns=\"urn:ghc\">" + kGaBody + "</datosGHC>", false, gaTimetable, true},
        {"texts the file escapes", gaFile(kGaBody), false, oddTexts, true},
        {"SIGAD", kSigadInput, true, sigadTimetable, true},
        {"a SIGAD input holding a timetable, which the result does not keep",
         kSigadInput.substr(0, kSigadInput.rfind("</centro>")) + "<solucion_horario>" +
             dsolucion("M1", "G1", "P1", "A1", "2", "2") + "</solucion_horario></centro>",
         true, sigadTimetable, true},
        // Where the page from what was written could differ from the files', the files make it.
        {"a Gestión Aula input holding a timetable, which the result keeps",
         gaFile(kGaBody + "<horario>" + tramo("3", "1", "", "1", "GARCIA L") + "</horario>"), false, gaTimetable,
         false},
        {"an input with a document type",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE datosGHC [<!ENTITY gl \"Lucía García\">]>\n<datosGHC>" + kGaBody +
             "</datosGHC>",
         false, gaTimetable, false},
        {"a control character written",
         gaFile(kGaBody), false, [](qv::xml::ElementWriter& w) { gaTramo(w, "0", "", "1", "GARCIA\x01L"); }, false},
    };
}

}  // namespace

// The page an import makes from the input it read before writing the result and the
// placements as it wrote them is the page the two files give afterwards.
TEST(TimetableViewStreams, ThePageOfAnImportIsThePageOfItsFiles) {
    for (const auto& c : imports()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = dir.write("centro.xml", c.input);
        // This is just a path so far. The save further down creates the file, and the input has
        // been read by then.
        const std::string result = dir.file("ResultadoQuorvelcentro.xml");
        // The document as each import loads and prepares it.
        qv::shell::ImportTimetablePage page;
        qv::xml::Document doc;
        // Both ways of loading pass the input's elements to the page during this one reading. A
        // SIGAD result gets a new root, while a Gestión Aula result keeps the whole input.
        const auto loaded =
            c.sigad ? doc.loadOutline(input, &page.inputElements()) : doc.loadCopy(input, &page.inputElements());
        ASSERT_TRUE(loaded.ok);
        // This must come before the root is removed below, because the root's name is read from
        // the document here.
        page.inputLoaded(doc.documentElement().name(), !c.sigad, loaded.elementsGiven);
        qv::xml::Node container;
        if (c.sigad) {
            // The SIGAD result starts again from an empty centro, so a timetable that the input
            // held is not carried over.
            doc.removeRoot();
            qv::xml::Node centro = doc.createElement("centro");
            doc.appendRoot(centro);
            container = doc.createElement("solucion_horario");
            centro.appendChild(container);
        } else {
            // The new horario is added after whatever the root already holds. An input with its
            // own timetable therefore gives a result with two, which is why that case expects the
            // page to come from the files.
            container = doc.createElement("horario");
            doc.documentElement().appendChild(container);
        }
        qv::xml::SaveResult saved;
        try {
            // The container is empty in the tree, and the callback supplies its content during the
            // save. Going through page.write, and not calling c.write directly, lets the page see
            // the placements as they are written.
            saved = doc.save(result, container,
                             [&](qv::xml::ElementWriter& w) { page.write(w, doc, container, c.write); });
        } catch (const qv::Error& e) {
            // An Error thrown during the save is turned into a failed result, so that both ways of
            // failing meet in the check below.
            saved.ok = false;
            saved.message = e.what();
        }
        if (!saved.ok) {
            // A text the file cannot hold may stop the save; there is no page to make then.
            EXPECT_FALSE(c.fromWhatWasWritten) << saved.message;
            continue;
        }
        // Without this check, an import that read the files again every time would still pass the
        // comparison below.
        EXPECT_EQ(page.ready(), c.fromWhatWasWritten);
        const std::string made = fromImport(page, dir, result, input);
        // The reference page is made from the saved files under a name of its own, so the import's
        // page cannot be taken for one left beside a refusal.
        EXPECT_EQ(made, fromFiles(dir.file("desde-archivos.html"), result, input));
        if (c.fromWhatWasWritten) {
            // Two equal refusals would pass the comparison, so the cases made from what was
            // written must also give a real page.
            EXPECT_EQ(made.rfind("refused: ", 0), std::string::npos) << made.substr(0, 300);
        }
    }
}
