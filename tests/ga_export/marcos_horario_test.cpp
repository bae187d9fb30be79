// The time frames: one record per tramo of every marcoHorario.
#include "export_fixture.h"

namespace qv::ga::test {
namespace {

// The texts go in unescaped and as given, so a case can pass times without seconds or a text that
// is no number. The submarco is fixed at 1, and a test that needs a tramo without some child has
// to spell out its XML by hand.
std::string tramo(const std::string& dia, const std::string& indice, const std::string& entrada,
                  const std::string& salida, const std::string& tipo = "Lectiva") {
    return "<tramo>" + element("submarco", "1") + element("dia", dia) + element("indice", indice) +
           element("horaEntrada", entrada) + element("horaSalida", salida) + element("Tipo", tipo) +
           "</tramo>";
}

// The values of each expected Row below follow this order. The fixture reads fields by name, so a
// field added here needs a value at the same position in every case.
const std::vector<std::string> kFields = {"DIHO",         "CODDIHO",      "DIA",         "TEXTODIA",
                                          "HORA",         "TEXTOHOR",     "HORADESDE",   "HORAHASTA",
                                          "MINUTOS",      "GA_MARCO_ID",  "GA_SUBMARCO", "GA_DIA",
                                          "GA_HORADESDE", "GA_HORAHASTA", "GA_TIPO"};

struct SlotCase {
    const char* title;
    std::string tramo;
    Row expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the title when a case fails; the
// test names themselves carry only the index, as in case0.
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.title; }

// DIA is the file's day plus one, and DIHO is DIA followed by the period number as text: day 3,
// period 10 gives 4 and "410". MINUTOS is the end minus the start, left negative when they are
// reversed: 570 - 600 = -30. The GA_ fields keep the file's own texts, seconds included, while
// HORADESDE and HORAHASTA are cut to hours and minutes.
const SlotCase kSlotCases[] = {
    {"a first period on Monday",
     tramo("0", "1", "08:30:00", "09:25:00"),
     {"11", "", "1", "Lunes", "1", "08:30-09:25", "08:30", "09:25", "55", "M1", "1", "0", "08:30:00",
      "09:25:00", "Lectiva"}},
    {"period numbers are not padded",
     tramo("3", "10", "14:00:00", "15:00:00"),
     {"410", "", "4", "Jueves", "10", "14:00-15:00", "14:00", "15:00", "60", "M1", "1", "3", "14:00:00",
      "15:00:00", "Lectiva"}},
    {"accented day names",
     tramo("2", "1", "08:00", "08:50", "Recreo"),
     {"31", "", "3", "Miércoles", "1", "08:00-08:50", "08:00", "08:50", "50", "M1", "1", "2", "08:00",
      "08:50", "Recreo"}},
    {"a day outside the week",
     tramo("9", "1", "08:00:00", "09:00:00"),
     {"101", "", "10", "", "1", "08:00-09:00", "08:00", "09:00", "60", "M1", "1", "9", "08:00:00", "09:00:00",
      "Lectiva"}},
    {"an end before the start",
     tramo("5", "2", "10:00:00", "09:30:00"),
     {"62", "", "6", "Sábado", "2", "10:00-09:30", "10:00", "09:30", "-30", "M1", "1", "5", "10:00:00",
      "09:30:00", "Lectiva"}},
};

class SlotsTest : public ExportFixture, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotsTest, OneRecordPerSlot) {
    // M1 shows that a frame's identifier need not be a number, unlike the day and the period.
    exportar("<marcosDeHorario><marcoHorario id=\"M1\">" + GetParam().tramo +
             "</marcoHorario></marcosDeHorario>");
    EXPECT_EQ(rows("DIASHORAST", kFields), Rows{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, SlotsTest, ::testing::ValuesIn(kSlotCases),
                         [](const auto& tested) { return "case" + std::to_string(tested.index); });

TEST_F(ExportFixture, SlotsOfEveryFrameCarryTheFirstFramesIdentifier) {
    exportar(
        "<marcosDeHorario>"
        "<marcoHorario id=\"123\">" +
        tramo("0", "1", "08:00:00", "09:00:00") + tramo("0", "2", "09:00:00", "10:00:00") +
        "</marcoHorario>"
        "<marcoHorario id=\"9\">" +
        tramo("1", "1", "16:00:00", "17:00:00") +
        "</marcoHorario>"
        "</marcosDeHorario>");
    // The identifier 123 comes out as its first two characters, 12. The third record belongs to
    // frame 9 and still carries 12, while its DIHO comes from its own day: 1 + 1 and period 1 give
    // 21.
    const Rows expected = {{"11", "12"}, {"12", "12"}, {"21", "12"}};
    EXPECT_EQ(rows("DIASHORAST", {"DIHO", "GA_MARCO_ID"}), expected);
    // The second frame does not come back as such: the user is told before computing.
    EXPECT_NE(report_.render().find("Atención: el archivo tiene 2 marcos horarios; Quorvel recibe los tramos de "
                                    "todos como una sola semana,\n  y el horario vuelve a Gestión Aula con el marco "
                                    "del primero."),
              std::string::npos)
        << report_.render();
}

TEST_F(ExportFixture, OneFrameIsNoNews) {
    exportar("<marcosDeHorario><marcoHorario id=\"1\">" + tramo("0", "1", "08:00:00", "09:00:00") +
             "</marcoHorario></marcosDeHorario>");
    // The text searched for is part of the notice the previous test expects, so a change to that
    // wording must be made in both places, or this check would pass without testing anything.
    EXPECT_EQ(report_.render().find("marcos horarios"), std::string::npos) << report_.render();
}

TEST_F(ExportFixture, SlotWithoutSubmarcoKeepsTheOthersInPlace) {
    exportar(
        "<marcosDeHorario><marcoHorario id=\"1\">"
        "<tramo><dia>0</dia><indice>1</indice><horaEntrada>08:00</horaEntrada><horaSalida>09:00</"
        "horaSalida></tramo>" +
        tramo("0", "2", "09:00", "09:45", "Recreo") + "</marcoHorario></marcosDeHorario>");
    // The first tramo lacks both submarco and Tipo. Its fields stay blank, and the values of the
    // second must not move up into them.
    const Rows expected = {{"11", "", "60", ""}, {"12", "1", "45", "Recreo"}};
    EXPECT_EQ(rows("DIASHORAST", {"DIHO", "GA_SUBMARCO", "MINUTOS", "GA_TIPO"}), expected);
}

TEST_F(ExportFixture, SlotNumbersMustBeWholeNumbers) {
    const struct {
        std::string tramo;
        const char* message;
    } cases[] = {
        {tramo("lunes", "1", "08:00:00", "09:00:00"), "'lunes' no es un valor entero válido, en tramo nº 1 (línea 2)."},
        {tramo("0", "1ª", "08:00:00", "09:00:00"), "'1ª' no es un valor entero válido, en tramo nº 1 (línea 2)."},
        {tramo("0", "1", "8:30:00", "09:00:00"), "'8:' no es un valor entero válido, en tramo nº 1 (línea 2)."},
        {tramo("0", "1", "08:30:00", "09:x0:00"), "'x0' no es un valor entero válido, en tramo nº 1 (línea 2)."},
        {tramo("0", "1", "", "09:00:00"), "'' no es un valor entero válido, en tramo nº 1 (línea 2)."},
        {"<tramo><indice>1</indice><horaEntrada>08:00</horaEntrada><horaSalida>09:00</horaSalida></tramo>",
         "'' no es un valor entero válido, en tramo nº 1 (línea 2)."},
    };
    for (const auto& c : cases) {
        // An export that completes gives an empty text, which equals none of these messages, so a
        // case that raises no error fails too.
        EXPECT_EQ(errorOf("<marcosDeHorario><marcoHorario id=\"1\">" + c.tramo +
                          "</marcoHorario></marcosDeHorario>"),
                  c.message)
            << c.tramo;
    }
}

}  // namespace
}  // namespace qv::ga::test
