// The main window on the offscreen platform: its controls, the timetabler's mode, the runs
// with the dialogs answered by the test, and help.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "apps/gui/focus_style.h"
#include "apps/gui/report_box.h"
#include "apps/gui/spanish.h"
#include "apps/gui/tmform.h"
#include "fakes.h"
#include "shell/command_line.h"
#include "base/error.h"
#include "tables/dbf.h"

using namespace qv::gui;
using qv::shell::Program;
using namespace qv::gui::test;
using qv::shell::parseCommandLine;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

enum class Which { Ferrondo, Maltesor };

Program programOf(Which which) { return which == Which::Ferrondo ? ferrondo() : maltesor(); }

QString fixture(Which which) {
    return QStringLiteral(QV_GUI_TEST_DATA) +
           (which == Which::Ferrondo ? "/gestion_aula.xml" : "/sigad.xml");
}

// The value of Transformado in [Transformadores], or nullopt when the file or the key is absent.
std::optional<int> transformado(const QString& iniPath) {
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression re(
        QStringLiteral(R"(\[Transformadores\][^\[]*\nTransformado=(-?\d+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

// A fresh exchange directory and program folder for each window.
struct Rig {
    QTemporaryDir temp;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::shared_ptr<RecordingEmbedder> embedder = std::make_shared<RecordingEmbedder>();
    std::shared_ptr<RecordingHelp> help = std::make_shared<RecordingHelp>();

    Rig() {
        QDir(temp.path()).mkpath(QStringLiteral("ktemp"));
        QDir(temp.path()).mkpath(QStringLiteral("bin"));
        qputenv("KTEMP", exchangeDir().toLocal8Bit());
    }
    QString exchangeDir() const { return temp.path() + "/ktemp"; }
    QString programPath() const { return temp.path() + "/bin/programa"; }
    QString iniPath() const { return temp.path() + "/bin/Quorvel.ini"; }
    std::vector<QUrl> opened;  // the pages the window asked the desktop to open
    bool openWorks = true;
    Services services() {
        return {prompter, embedder, help, programPath(), [this](const QUrl& url) {
                    opened.push_back(url);
                    return openWorks;
                }};
    }

    std::unique_ptr<TMForm> form(const Program& program, const QStringList& args = {}) {
        std::vector<std::string> list;
        for (const auto& a : args) list.push_back(a.toStdString());
        return std::make_unique<TMForm>(program, parseCommandLine(list), services());
    }
};

template <class T>
T* child(QWidget& form, const char* name) {
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
}

}  // namespace

class TMFormTest : public QObject {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void windowFrameAndTexts_data();
    void windowFrameAndTexts();
    void quorvelPanels_data();
    void quorvelPanels();
    void handleNotUsable_data();
    void handleNotUsable();
    void noSuchHostWindow_data();
    void noSuchHostWindow();
    void ferrondoQuorvelRun_data();
    void ferrondoQuorvelRun();
    void maltesorQuorvelRun_data();
    void maltesorQuorvelRun();
    void aloneCompletedRun_data();
    void aloneCompletedRun();
    void aloneCancelledDialog();
    void cancelAfterCompletedRun_data();
    void cancelAfterCompletedRun();
    void failedRun();
    void importOffersThePage_data();
    void importOffersThePage();
    void fileDialogRequest_data();
    void fileDialogRequest();
    void help_data();
    void help();
    void helpFileMissing();
    void realDialogs();
    void realPageOffer_data();
    void realPageOffer();
    void dialogsInSpanish();
    void reportFitsTheBox_data();
    void reportFitsTheBox();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void focusMarkIsNoDefault();
};

void TMFormTest::controls_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("Ferrondo") << int(Which::Ferrondo);
    QTest::newRow("Maltesor") << int(Which::Maltesor);
}

// What a user relies on in the window alone: every control is there, where it belongs, inside
// the 632 × 266 client area, none covering another, its text whole, and each button does its job.
void TMFormTest::controls() {
    QFETCH(int, which);
    Rig rig;
    auto form = rig.form(programOf(Which(which)));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    struct Control {
        const char* name;
        const char* parent;  // the panel it stands on; nullptr: the window itself
    };
    const Control controls[] = {
        {"exportPanel", nullptr},        {"importPanel", nullptr},       {"footer", nullptr},
        {"exportLabel", "exportPanel"},  {"exportButton", "exportPanel"}, {"importLabel", "importPanel"},
        {"importButton", "importPanel"}, {"versionLabel", "footer"},      {"closeButton", "footer"},
        {"helpButton", "footer"},
    };
    std::vector<std::pair<QString, QRect>> placed;  // labels and buttons, in window coordinates
    for (const Control& c : controls) {
        QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(c.name));
        QVERIFY2(control, c.name);
        QVERIFY2(control->isVisible(), c.name);
        QCOMPARE(control->parentWidget()->objectName(), c.parent ? QString::fromLatin1(c.parent) : form->objectName());
        const QRect inWindow(control->mapTo(form.get(), QPoint(0, 0)), control->size());
        QVERIFY2(!inWindow.isEmpty(), c.name);
        // The panels may reach one pixel past the client area, as they always have.
        QVERIFY2(inWindow.left() >= 0 && inWindow.top() >= 0 && inWindow.right() < 633 && inWindow.bottom() < 266,
                 qPrintable(QStringLiteral("%1 at %2,%3 %4×%5").arg(c.name).arg(inWindow.x()).arg(inWindow.y())
                                .arg(inWindow.width()).arg(inWindow.height())));
        if (c.parent) {
            // Wholly on its panel, so nothing of it is cut off.
            QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), c.name);
            placed.emplace_back(QString::fromLatin1(c.name), inWindow);
        }
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            QVERIFY2(!placed[i].second.intersects(placed[j].second),
                     qPrintable(placed[i].first + " covers " + placed[j].first));
    // The panels stand side by side above the footer, touching along one pixel at the most.
    const QRect exportPanel = child<QWidget>(*form, "exportPanel")->geometry();
    const QRect importPanel = child<QWidget>(*form, "importPanel")->geometry();
    const QRect footer = child<QWidget>(*form, "footer")->geometry();
    QVERIFY(exportPanel.intersected(importPanel).width() <= 1);
    QVERIFY(exportPanel.intersected(footer).height() <= 1);
    QVERIFY(importPanel.intersected(footer).height() <= 1);

    // Texts whole: a wrapped label's lines fit its height, the version in one line, a button's
    // text and icon within the button.
    for (const char* name : {"exportLabel", "importLabel"}) {
        auto* label = child<QLabel>(*form, name);
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
    }
    auto* version = child<QLabel>(*form, "versionLabel");
    QVERIFY(version->fontMetrics().horizontalAdvance(version->text()) <= version->width());
    for (const char* name : {"exportButton", "importButton", "closeButton", "helpButton"}) {
        auto* button = child<QPushButton>(*form, name);
        QVERIFY2(button->isEnabled(), name);
        // What the button's own size hint counts, without the style's least width.
        QString shown = button->text();
        shown.remove(QLatin1Char('&'));
        const QStyle* style = button->style();
        const int needed = button->fontMetrics().horizontalAdvance(shown) +
                           (button->icon().isNull() ? 0 : button->iconSize().width() + 4) +
                           style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        QVERIFY2(needed <= button->width(), qPrintable(QStringLiteral("%1 needs %2").arg(name).arg(needed)));
        QVERIFY2(button->fontMetrics().height() <= button->height(), name);
    }

    // Each button does its job: a direction asks for the file, help opens help (or says why
    // not), "Salir" closes the window.
    child<QPushButton>(*form, "exportButton")->click();
    QCOMPARE(rig.prompter->requests.size(), size_t(1));
    child<QPushButton>(*form, "importButton")->click();
    QCOMPARE(rig.prompter->requests.size(), size_t(2));
    const std::size_t shownBefore = rig.prompter->shown.size();
    child<QPushButton>(*form, "helpButton")->click();
    QCOMPARE(rig.help->calls.size() + rig.prompter->shown.size() - shownBefore, size_t(1));
    child<QPushButton>(*form, "closeButton")->click();
    QTRY_VERIFY(!form->isVisible());
}

void TMFormTest::windowFrameAndTexts_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label3");
    QTest::addColumn<QString>("label4");
    QTest::addColumn<QString>("versionLabelAt");
    QTest::newRow("Ferrondo") << int(Which::Ferrondo)
                              << "Exportar e importar datos entre Quorvel y Gestión Aula "
                              << "Transformar datos desde Gestión Aula hacia Quorvel "
                              << "Transformar datos desde Quorvel hacia Gestión Aula"
                              << "Ferrondo para QV13 V-1.1";
    QTest::newRow("Maltesor") << int(Which::Maltesor)
                              << "Exportar e importar datos entre Quorvel y SIGAD"
                              << "Transformar datos desde SIGAD hacia Quorvel "
                              << "Transformar datos desde Quorvel hacia SIGAD"
                              << "Maltesor para QV13 V-1.0";
}

void TMFormTest::windowFrameAndTexts() {
    QFETCH(int, which);
    QFETCH(QString, caption);
    QFETCH(QString, label3);
    QFETCH(QString, label4);
    QFETCH(QString, versionLabelAt);
    Rig rig;
    auto form = rig.form(programOf(Which(which)));
    QCOMPARE(form->objectName(), QStringLiteral("MForm"));
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->size(), QSize(632, 266));
    QCOMPARE(form->minimumSize(), QSize(632, 266));
    QCOMPARE(form->maximumSize(), QSize(632, 266));
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowFlags().testFlag(Qt::FramelessWindowHint));

    for (auto [name, text] : {std::pair{"exportLabel", label3}, std::pair{"importLabel", label4}}) {
        auto* label = child<QLabel>(*form, name);
        QCOMPARE(label->text(), text);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->font().pixelSize(), 16);
        QVERIFY(label->font().bold());
        const QString family = QFontInfo(label->font()).family();
        QVERIFY2(family == "Arial" || family == "Liberation Sans", qPrintable(family));
    }
    auto* version = child<QLabel>(*form, "versionLabel");
    QCOMPARE(version->text(), versionLabelAt);
    QVERIFY(version->font().bold());
    QCOMPARE(version->palette().color(QPalette::WindowText), QColor(Qt::red));

    for (const char* name : {"exportButton", "importButton"}) {
        auto* button = child<QPushButton>(*form, name);
        QCOMPARE(button->text(), QStringLiteral("Aceptar"));
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->isEnabled());
    }
    QCOMPARE(child<QPushButton>(*form, "closeButton")->text(), QStringLiteral("&Salir"));
    QCOMPARE(child<QPushButton>(*form, "helpButton")->text(), QStringLiteral("F1 Ayuda"));

    // Ferrondo centres itself on the screen; Maltesor stands at its design position.
    if (Which(which) == Which::Ferrondo) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(form->pos(), QPoint(screen.x() + (screen.width() - 632) / 2,
                                     screen.y() + (screen.height() - 266) / 2));
    } else {
        QCOMPARE(form->pos(), QPoint(194, 167));
    }
    QVERIFY(rig.prompter->shown.empty());
    QVERIFY(rig.embedder->embedded.empty());
    QCOMPARE(form->session().values.NumParametros, 0);
}

void TMFormTest::quorvelPanels_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("exportShown");
    QTest::addColumn<bool>("importShown");
    QTest::addColumn<QRect>("exportPanel");
    QTest::addColumn<QRect>("importPanel");
    const QRect whole(0, 0, 632, 266);
    const int f = int(Which::Ferrondo), m = int(Which::Maltesor);
    QTest::newRow("Maltesor importar") << m << "importar" << false << true
                                       << QRect(0, 0, 315, 169) << whole;
    QTest::newRow("Maltesor EXPORTAR") << m << "EXPORTAR" << true << false << whole
                                       << QRect(316, 0, 317, 169);
    QTest::newRow("Maltesor abrir") << m << "abrir" << true << true << QRect(0, 0, 315, 169)
                                    << QRect(316, 0, 317, 169);
    QTest::newRow("Ferrondo importar") << f << "importar" << true << true
                                       << QRect(1, 0, 315, 169) << QRect(316, 0, 317, 169);
}

void TMFormTest::quorvelPanels() {
    QFETCH(int, which);
    QFETCH(QString, mode);
    QFETCH(bool, exportShown);
    QFETCH(bool, importShown);
    QFETCH(QRect, exportPanel);
    QFETCH(QRect, importPanel);
    Rig rig;
    auto form = rig.form(programOf(Which(which)), {mode, "1F04"});
    QCOMPARE(rig.embedder->embedded, std::vector<std::uint64_t>{0x1F04});
    QVERIFY(rig.embedder->framelessWhenEmbedded);
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form->session().values.NumParametros, 2);
    QCOMPARE(!child<QWidget>(*form, "exportPanel")->isHidden(), exportShown);
    QCOMPARE(!child<QWidget>(*form, "importPanel")->isHidden(), importShown);
    QCOMPARE(child<QWidget>(*form, "exportPanel")->geometry(), exportPanel);
    QCOMPARE(child<QWidget>(*form, "importPanel")->geometry(), importPanel);
    if (Which(which) == Which::Maltesor) QCOMPARE(form->pos(), QPoint(0, 0));
    QVERIFY(rig.prompter->shown.empty());
}

void TMFormTest::handleNotUsable_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QString>("hostProblem");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("runStarts");
    const int f = int(Which::Ferrondo), m = int(Which::Maltesor);
    QTest::newRow("Ferrondo, not hexadecimal") << f << "12G4" << ""
                                               << "'$12G4' no es un valor entero válido" << true;
    QTest::newRow("Maltesor, not hexadecimal") << m << "$1F" << ""
                                               << "'$$1F' no es un valor entero válido" << false;
}

// An unreadable handle: the window opens on its own, not embedded, both panels, nothing written
// on close. Ferrondo still starts the requested run, since two arguments were given.
void TMFormTest::handleNotUsable() {
    QFETCH(int, which);
    QFETCH(QString, handle);
    QFETCH(QString, hostProblem);
    QFETCH(QString, message);
    QFETCH(bool, runStarts);
    Rig rig;
    rig.embedder->problem = hostProblem;
    auto form = rig.form(programOf(Which(which)), {"exportar", handle});
    QCOMPARE(rig.prompter->shown.size(), size_t(1));
    QCOMPARE(rig.prompter->shown[0].kind, QStringLiteral("error"));
    QCOMPARE(rig.prompter->shown[0].caption, QString::fromStdString(programOf(Which(which)).title));
    QCOMPARE(rig.prompter->shown[0].text, message);
    QVERIFY(rig.embedder->embedded.empty());
    QVERIFY(!form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form->session().values.NumParametros, 0);
    QVERIFY(!child<QWidget>(*form, "exportPanel")->isHidden());
    QVERIFY(!child<QWidget>(*form, "importPanel")->isHidden());

    form->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(rig.prompter->requests.size(), size_t(runStarts ? 1 : 0));
    // Not embedded, a cancelled dialog is the end of it, as alone: no further message, and the
    // window stays open.
    QCOMPARE(rig.prompter->shown.size(), size_t(1));
    QVERIFY(form->isVisible());
    form->close();
    QVERIFY(!QFile::exists(rig.iniPath()));
}

// A readable handle that names no window: the message, and then the timetabler's mode all the
// same, only not embedded: the requested run (Ferrondo) or panel (Maltesor), the window closed
// after the run and the outcome in Quorvel.ini, which the timetabler waits for.
void TMFormTest::noSuchHostWindow_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("Ferrondo") << int(Which::Ferrondo);
    QTest::newRow("Maltesor") << int(Which::Maltesor);
}

void TMFormTest::noSuchHostWindow() {
    QFETCH(int, which);
    const bool isFerrondo = Which(which) == Which::Ferrondo;
    Rig rig;
    rig.embedder->problem = "No existe ninguna ventana 1F04";
    rig.prompter->answers.push_back(fixture(Which(which)));
    auto form = rig.form(programOf(Which(which)), {"exportar", "1F04"});
    QCOMPARE(rig.prompter->texts(), QStringList{"No existe ninguna ventana 1F04"});
    QCOMPARE(rig.prompter->shown[0].kind, QStringLiteral("error"));
    QVERIFY(rig.embedder->embedded.empty());
    QVERIFY(!form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form->session().values.NumParametros, 2);
    if (!isFerrondo) QVERIFY(child<QWidget>(*form, "importPanel")->isHidden());

    form->show();
    if (isFerrondo) {
        QTRY_VERIFY(!form->isVisible());
    } else {
        QCoreApplication::processEvents();
        QVERIFY(rig.prompter->requests.empty());
        child<QPushButton>(*form, "exportButton")->click();
        QVERIFY(!form->isVisible());
    }
    QCOMPARE(rig.prompter->texts(), (QStringList{"No existe ninguna ventana 1F04", "Proceso finalizado"}));
    QCOMPARE(transformado(rig.iniPath()), std::optional<int>(1));
}

void TMFormTest::ferrondoQuorvelRun_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("result");
    const QString reminder = "Deberá Abrir el fichero XML de GESTIÓN AULA,\ndesde el cual "
                             "realizó la Importación a Quorvel";
    QTest::newRow("export completed") << "exportar" << true << QStringList{"Proceso finalizado"} << 1;
    QTest::newRow("export cancelled") << "Exportar" << false << QStringList{"No existe archivo"} << -1;
    QTest::newRow("import cancelled") << "IMPORTAR" << false
                                      << QStringList{reminder, "No existe archivo XML."} << -1;
    QTest::newRow("neither word") << "abrir" << false << QStringList{} << 0;
}

// Started by the timetabler, Ferrondo runs by itself once shown, closes itself after the run
// and leaves the outcome in Quorvel.ini beside the program.
void TMFormTest::ferrondoQuorvelRun() {
    QFETCH(QString, mode);
    QFETCH(bool, chooseFile);
    QFETCH(QStringList, messages);
    QFETCH(int, result);
    Rig rig;
    if (chooseFile) rig.prompter->answers.push_back(fixture(Which::Ferrondo));
    auto form = rig.form(ferrondo(), {mode, "1F04"});
    int closed = 0;  // the program ends when its window closes
    form->onClosed = [&] { ++closed; };
    form->show();
    if (messages.isEmpty()) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(rig.prompter->requests.empty());
        QVERIFY(form->isVisible());
        child<QPushButton>(*form, "closeButton")->click();
    } else {
        QTRY_VERIFY(!form->isVisible());
        QCOMPARE(rig.prompter->requests.size(), size_t(1));
    }
    QVERIFY(!form->isVisible());
    QCOMPARE(closed, 1);
    QCOMPARE(rig.prompter->texts(), messages);
    for (const auto& s : rig.prompter->shown) QCOMPARE(s.caption, QStringLiteral("Ferrondo"));
    QCOMPARE(transformado(rig.iniPath()), std::optional<int>(result));
    QCOMPARE(QFile::exists(rig.exchangeDir() + "/DIASHORAST.DBF"), result == 1);
    if (result == 1) {
        // The report goes with "Proceso finalizado" as its details, where the tables went first.
        const QString details = rig.prompter->shown.back().details;
        QVERIFY2(details.startsWith("Tablas escritas en la carpeta de intercambio «" + rig.exchangeDir() +
                                    "».\nASIGNOMT: "),
                 qPrintable(details));
    }
}

void TMFormTest::maltesorQuorvelRun_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("result");
    const QString reminder = "Deberá Abrir el fichero XML de SIGAD,\ndesde el cual realizó la "
                             "Importación a Quorvel";
    QTest::addColumn<QString>("details");  // of the last message; "{ktemp}": the exchange folder
    QTest::newRow("export completed") << "exportar" << true << QStringList{"Proceso finalizado"} << 1
                                      << "Tablas escritas en la carpeta de intercambio «{ktemp}».";
    QTest::newRow("export cancelled") << "exportar" << false << QStringList{"No existe archivo"} << -1
                                      << "No se ha elegido ningún archivo: no se ha transformado nada.";
    // The message keeps its text; its details say which input is missing, and where.
    QTest::newRow("import, no solution")
        << "importar" << true << QStringList{reminder, "No existe archivo XML o Solución."} << -1
        << "No existe la tabla SOLUC.DBF (la solución de Quorvel) en la carpeta de intercambio «{ktemp}».";
}

// Maltesor waits for the button of the one panel it shows.
void TMFormTest::maltesorQuorvelRun() {
    QFETCH(QString, mode);
    QFETCH(bool, chooseFile);
    QFETCH(QStringList, messages);
    QFETCH(int, result);
    QFETCH(QString, details);
    Rig rig;
    if (chooseFile) rig.prompter->answers.push_back(fixture(Which::Maltesor));
    auto form = rig.form(maltesor(), {mode, "2a"});
    form->show();
    QCoreApplication::processEvents();
    QVERIFY(rig.prompter->requests.empty());
    const char* button = mode == "importar" ? "importButton" : "exportButton";
    QVERIFY(child<QPushButton>(*form, button)->isVisibleTo(form.get()));
    child<QPushButton>(*form, button)->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(rig.prompter->texts(), messages);
    for (const auto& s : rig.prompter->shown) QCOMPARE(s.caption, QStringLiteral("Maltesor"));
    QCOMPARE(transformado(rig.iniPath()), std::optional<int>(result));
    QCOMPARE(QFile::exists(rig.exchangeDir() + "/ASIGT.DBF"), result == 1);
    details.replace("{ktemp}", rig.exchangeDir());
    QVERIFY2(rig.prompter->shown.back().details.startsWith(details), qPrintable(rig.prompter->shown.back().details));
}

void TMFormTest::aloneCompletedRun_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("buttonsAfter");
    QTest::newRow("Ferrondo disables both buttons") << int(Which::Ferrondo) << false;
    QTest::newRow("Maltesor leaves them enabled") << int(Which::Maltesor) << true;
}

void TMFormTest::aloneCompletedRun() {
    QFETCH(int, which);
    QFETCH(bool, buttonsAfter);
    Rig rig;
    rig.prompter->answers.push_back(fixture(Which(which)));
    auto form = rig.form(programOf(Which(which)));
    form->show();
    // The hourglass is off again by the time the user reads "Proceso finalizado".
    bool busyAtMessage = true;
    rig.prompter->onShow = [&] { busyAtMessage = QApplication::overrideCursor() != nullptr; };
    child<QPushButton>(*form, "exportButton")->click();
    QCOMPARE(rig.prompter->texts(), QStringList{"Proceso finalizado"});
    QVERIFY(!busyAtMessage);
    QCOMPARE(form->session().values.ResultadoTransformacion, 1);
    // Disabled buttons say why and what to do.
    const QString hint = buttonsAfter ? QString()
                                      : "La conversión ya está hecha: Ferrondo hace una sola conversión cada vez "
                                        "que se abre. Para convertir otra vez, cierre esta ventana con «Salir» y "
                                        "vuelva a abrir Ferrondo.";
    for (const char* name : {"exportButton", "importButton"}) {
        QCOMPARE(child<QPushButton>(*form, name)->isEnabled(), buttonsAfter);
        QCOMPARE(child<QPushButton>(*form, name)->toolTip(), hint);
    }
    QVERIFY(form->isVisible());
    form->close();
    QVERIFY(!QFile::exists(rig.iniPath()));
}

// Alone, a cancelled dialog converts nothing: no message, the buttons as they were, another
// click opens the dialog again.
void TMFormTest::aloneCancelledDialog() {
    Rig rig;
    auto form = rig.form(ferrondo());
    form->show();
    for (int click = 1; click <= 2; ++click) {
        child<QPushButton>(*form, "exportButton")->click();
        QCOMPARE(rig.prompter->requests.size(), size_t(click));
        QVERIFY(rig.prompter->shown.empty());
        QVERIFY(child<QPushButton>(*form, "exportButton")->isEnabled());
        QVERIFY(form->isVisible());
    }
    QCOMPARE(form->session().values.ResultadoTransformacion, 0);
    QVERIFY(form->session().values.FicheroXML.empty());
    QVERIFY(QDir(rig.exchangeDir()).entryList(QDir::Files).isEmpty());
}

// Every file in a folder with its bytes, to tell that a run left the folder as it was.
QMap<QString, QByteArray> folderContents(const QString& path) {
    QMap<QString, QByteArray> contents;
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(entry.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly)) contents.insert(entry.fileName(), file.readAll());
    }
    return contents;
}

void TMFormTest::cancelAfterCompletedRun_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("export") << "exportButton";
    QTest::newRow("import") << "importButton";
}

// A user who clicks a direction again after a completed run and cancels keeps the earlier
// work: the exchange tables byte for byte, no output, the result of the completed run; the
// next dialog starts at the file chosen before.
void TMFormTest::cancelAfterCompletedRun() {
    QFETCH(QString, button);
    Rig rig;
    QTemporaryDir inputDir;
    const QString input = inputDir.path() + "/centro.xml";
    QVERIFY(QFile::copy(fixture(Which::Maltesor), input));
    rig.prompter->answers.push_back(input);
    auto form = rig.form(maltesor());
    form->show();
    child<QPushButton>(*form, "exportButton")->click();
    QCOMPARE(rig.prompter->texts(), QStringList{"Proceso finalizado"});
    const auto tablesBefore = folderContents(rig.exchangeDir());
    QVERIFY(tablesBefore.contains("ASIGNOMT.DBF"));

    child<QPushButton>(*form, button.toLatin1().constData())->click();
    QCOMPARE(rig.prompter->requests.size(), size_t(2));
    QCOMPARE(rig.prompter->requests[1].startDir, input);
    const QStringList after = rig.prompter->texts().mid(1);
    QVERIFY2(after.isEmpty() || (button == "importButton" && after.size() == 1 &&
                                 after[0].startsWith("Deberá Abrir")),
             qPrintable(after.join(" | ")));
    QCOMPARE(folderContents(rig.exchangeDir()), tablesBefore);
    QCOMPARE(QDir(inputDir.path()).entryList(QDir::Files), QStringList{"centro.xml"});
    QCOMPARE(form->session().values.ResultadoTransformacion, 1);
    QCOMPARE(form->session().values.FicheroXML, input.toStdString());
    QVERIFY(form->isVisible());
}

// A run that stops on an error: the error box, the cursor back, nothing disabled, result 0.
void TMFormTest::failedRun() {
    Rig rig;
    rig.prompter->answers.push_back(fixture(Which::Ferrondo));
    Program program = ferrondo();
    bool busyInBuilder = false;
    program.builders = [&] {
        return std::vector<qv::shell::Builder>{[&](qv::shell::BuildContext&) {
            busyInBuilder = QApplication::overrideCursor() &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            throw qv::Error("La tabla ASIGNOMT no se puede crear.");
        }};
    };
    auto form = rig.form(program, {"exportar", "1F04"});
    form->show();
    QTRY_COMPARE(rig.prompter->shown.size(), size_t(1));
    QVERIFY(busyInBuilder);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(rig.prompter->shown[0].kind, QStringLiteral("error"));
    QCOMPARE(rig.prompter->shown[0].caption, QStringLiteral("Ferrondo"));
    QCOMPARE(rig.prompter->shown[0].text, QStringLiteral("La tabla ASIGNOMT no se puede crear."));
    QVERIFY(form->isVisible());
    QVERIFY(child<QPushButton>(*form, "exportButton")->isEnabled());
    form->close();
    QCOMPARE(transformado(rig.iniPath()), std::optional<int>(0));
}

void TMFormTest::importOffersThePage_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("choosePage");
    QTest::addColumn<bool>("openWorks");
    QTest::newRow("Ferrondo, the page chosen") << int(Which::Ferrondo) << true << true;
    QTest::newRow("Maltesor, the page chosen") << int(Which::Maltesor) << true << true;
    QTest::newRow("Aceptar alone") << int(Which::Ferrondo) << false << true;
    QTest::newRow("no browser") << int(Which::Maltesor) << true << false;
}

// "Proceso finalizado" of an import offers the timetable's page written beside the output; the
// page opens in the browser only when the user asks for it.
void TMFormTest::importOffersThePage() {
    QFETCH(int, which);
    QFETCH(bool, choosePage);
    QFETCH(bool, openWorks);
    Rig rig;
    rig.openWorks = openWorks;
    rig.prompter->choosePage = choosePage;
    const QString input = rig.temp.path() + (Which(which) == Which::Ferrondo ? "/centro.xml" : "/sigad.xml");
    QVERIFY(QFile::copy(fixture(Which(which)), input));
    rig.prompter->answers.push_back(input);
    {
        auto exporter = rig.form(programOf(Which(which)));
        exporter->show();
        child<QPushButton>(*exporter, "exportButton")->click();
        QCOMPARE(exporter->session().values.ResultadoTransformacion, 1);
        exporter->close();
    }
    // The timetabler placed nothing: an empty SOLUC.
    qv::tables::Layout soluc;
    for (const char* field : {"ASIG", "PROF", "CODGRUPO", "AULA", "TAREA"})
        soluc.push_back({field, qv::tables::Kind::Text, 4});
    for (const char* field : {"DIA", "HORA", "SESIONES"}) soluc.push_back({field, qv::tables::Kind::Real, 0});
    qv::tables::createTable(rig.exchangeDir().toStdString(), "SOLUC", soluc);

    rig.prompter->shown.clear();
    rig.prompter->answers.push_back(input);
    auto form = rig.form(programOf(Which(which)));
    form->show();
    child<QPushButton>(*form, "importButton")->click();
    QCOMPARE(form->session().values.ResultadoTransformacion, 1);
    QCOMPARE(rig.prompter->pageButtons, std::vector<QString>{QStringLiteral("Ver el horario")});
    const QString page = QFileInfo(input).path() + "/ResultadoQuorvel" + QFileInfo(input).completeBaseName() + ".html";
    QVERIFY(QFile::exists(page));
    QCOMPARE(rig.opened, choosePage ? std::vector<QUrl>{QUrl::fromLocalFile(page)} : std::vector<QUrl>{});
    // The details of "Proceso finalizado" begin with the full path of the file written.
    const auto finished = std::find_if(rig.prompter->shown.begin(), rig.prompter->shown.end(),
                                       [](const Shown& s) { return s.text == "Proceso finalizado"; });
    QVERIFY(finished != rig.prompter->shown.end());
    const QString output = QFileInfo(input).path() + "/ResultadoQuorvel" + QFileInfo(input).fileName();
    QVERIFY(QFile::exists(output));
    QVERIFY2(finished->details.startsWith("Archivo escrito: «" + output + "».\n"), qPrintable(finished->details));
    const QString last = rig.prompter->shown.back().text;
    if (choosePage && !openWorks) {
        QCOMPARE(rig.prompter->shown.back().kind, QStringLiteral("error"));
        QVERIFY2(last.contains(QStringLiteral("No se ha podido abrir la página del horario")), qPrintable(last));
    } else {
        QCOMPARE(last, QStringLiteral("Proceso finalizado"));
    }
    form->close();
}

void TMFormTest::fileDialogRequest_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("sauceFolder");  // made in the exchange directory; empty: none
    QTest::addColumn<bool>("startsInSauce");
    QTest::newRow("Ferrondo, sauce") << int(Which::Ferrondo) << "sauce" << true;
    QTest::newRow("Ferrondo, SAUCE in capitals") << int(Which::Ferrondo) << "SAUCE" << true;
    QTest::newRow("Ferrondo, no sauce") << int(Which::Ferrondo) << "" << false;
    QTest::newRow("Maltesor, sauce") << int(Which::Maltesor) << "sauce" << false;
}

void TMFormTest::fileDialogRequest() {
    QFETCH(int, which);
    QFETCH(QString, sauceFolder);
    QFETCH(bool, startsInSauce);
    Rig rig;
    if (!sauceFolder.isEmpty()) QDir(rig.exchangeDir()).mkdir(sauceFolder);
    auto form = rig.form(programOf(Which(which)));
    child<QPushButton>(*form, "exportButton")->click();
    QCOMPARE(rig.prompter->requests.size(), size_t(1));
    const FileRequest& r = rig.prompter->requests[0];
    QCOMPARE(r.title, QStringLiteral("Archivo XML"));
    QCOMPARE(r.filter, QStringLiteral("Archivos XML (*.xml)"));
    QCOMPARE(r.defaultSuffix, QStringLiteral("xml"));
    QCOMPARE(r.startDir, startsInSauce ? rig.exchangeDir() + "/" + sauceFolder : QString());
}

void TMFormTest::help_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("fileOnDisk");
    QTest::addColumn<bool>("pressF1");
    QTest::addColumn<std::optional<int>>("context");
    const int f = int(Which::Ferrondo), m = int(Which::Maltesor);
    QTest::newRow("Ferrondo F1") << f << "GESTIONAULA.chm" << true << std::optional<int>(3);
    QTest::newRow("Ferrondo button") << f << "GESTIONAULA.chm" << false << std::optional<int>();
    QTest::newRow("Maltesor F1, other case") << m << "sigad.CHM" << true << std::optional<int>(3);
    QTest::newRow("Maltesor button") << m << "SIGAD.chm" << false << std::optional<int>();
}

void TMFormTest::help() {
    QFETCH(int, which);
    QFETCH(QString, fileOnDisk);
    QFETCH(bool, pressF1);
    QFETCH(std::optional<int>, context);
    Rig rig;
    const QString helpPath = rig.temp.path() + "/bin/" + fileOnDisk;
    QFile file(helpPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto form = rig.form(programOf(Which(which)));
    form->show();
    if (pressF1) {
        // F1 from whatever has the focus: here the import button, inside its panel.
        auto* focus = child<QPushButton>(*form, "importButton");
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
    } else {
        child<QPushButton>(*form, "helpButton")->click();
    }
    QCOMPARE(rig.help->calls.size(), size_t(1));
    QCOMPARE(rig.help->calls[0].file, helpPath);
    QCOMPARE(rig.help->calls[0].context, context);
    QVERIFY(rig.prompter->shown.empty());

    // No viewer for the file: the user is told.
    rig.help->result = false;
    child<QPushButton>(*form, "helpButton")->click();
    QCOMPARE(rig.prompter->shown.size(), size_t(1));
    QVERIFY(rig.prompter->shown[0].text.contains(helpPath));
}

void TMFormTest::helpFileMissing() {
    Rig rig;
    auto form = rig.form(ferrondo());
    child<QPushButton>(*form, "helpButton")->click();
    QVERIFY(rig.help->calls.empty());
    QCOMPARE(rig.prompter->shown.size(), size_t(1));
    QCOMPARE(rig.prompter->shown[0].caption, QStringLiteral("Ferrondo"));
    QVERIFY(rig.prompter->shown[0].text.contains("GESTIONAULA.chm"));
    QVERIFY(rig.prompter->shown[0].text.contains(rig.temp.path() + "/bin"));
}

// The real dialogs, answered as a user would: the file dialog with the XML file, then the
// "Proceso finalizado" box, whose one button is pressed.
void TMFormTest::realPageOffer_data() {
    QTest::addColumn<bool>("clickPage");
    QTest::addColumn<bool>("byEnter");  // Enter on the button with the focus, else a click
    QTest::newRow("Ver el horario") << true << false;
    QTest::newRow("Aceptar") << false << false;
    QTest::newRow("Enter on Ver el horario") << true << true;
    QTest::newRow("Enter on Aceptar") << false << true;
}

// The real message of a completed import: its text and details, Aceptar as the default button
// and the page's button beside it; only that button answers yes.
void TMFormTest::realPageOffer() {
    QFETCH(bool, clickPage);
    QFETCH(bool, byEnter);
    QWidget parent;
    QString title, text, details;
    QStringList buttons;
    bool okIsDefault = false;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        title = box->windowTitle();
        text = box->text();
        details = box->detailedText();
        QAbstractButton* page = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
            if (b->text() == QStringLiteral("Ver el horario")) page = b;
        }
        okIsDefault = box->button(QMessageBox::Ok) && box->defaultButton() == box->button(QMessageBox::Ok);
        QAbstractButton* target = clickPage && page ? page : box->button(QMessageBox::Ok);
        if (byEnter) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        } else {
            target->click();
        }
    };
    QTimer::singleShot(10, answer);
    DialogPrompter prompter;
    const bool chosen = prompter.messageOfferingPage(&parent, QStringLiteral("Maltesor"),
                                                     QStringLiteral("Proceso finalizado"),
                                                     QStringLiteral("«dsolucion»: 3 elementos escritos"),
                                                     QStringLiteral("Ver el horario"));
    QCOMPARE(chosen, clickPage);
    QCOMPARE(title, QStringLiteral("Maltesor"));
    QCOMPARE(text, QStringLiteral("Proceso finalizado"));
    QCOMPARE(details, QStringLiteral("«dsolucion»: 3 elementos escritos"));
    QVERIFY2(buttons.contains(QStringLiteral("Ver el horario")), qPrintable(buttons.join(", ")));
    QVERIFY(okIsDefault);
}

void TMFormTest::realDialogs() {
    Rig rig;
    QDir(rig.exchangeDir()).mkdir("Sauce");
    Services services{nullptr, rig.embedder, rig.help, rig.programPath(), {}};
    TMForm form(ferrondo(), parseCommandLine({}), services);
    form.show();

    QString dialogTitle, dialogDir, dialogSuffix;
    QStringList dialogFilters;
    QString boxTitle, boxText, boxDetails;
    int boxButtons = -1;
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialogTitle = dialog->windowTitle();
            dialogDir = dialog->directory().absolutePath();
            dialogSuffix = dialog->defaultSuffix();
            dialogFilters = dialog->nameFilters();
            // selectFile leaves the name field alone once it has the focus, which a busy machine
            // may give it first: type the path into the field, as the user does.
            if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                edit->setText(fixture(Which::Ferrondo));
            else
                dialog->selectFile(fixture(Which::Ferrondo));
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the Open button
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxTitle = box->windowTitle();
            boxText = box->text();
            boxDetails = box->detailedText();
            boxButtons = int(box->standardButtons());
            box->button(QMessageBox::Ok)->click();
            return;
        }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(10, answer);
    child<QPushButton>(form, "exportButton")->click();

    QCOMPARE(dialogTitle, QStringLiteral("Archivo XML"));
    QCOMPARE(dialogDir, rig.exchangeDir() + "/Sauce");
    QCOMPARE(dialogSuffix, QStringLiteral("xml"));
    QCOMPARE(dialogFilters, QStringList{"Archivos XML (*.xml)"});
    QCOMPARE(boxTitle, QStringLiteral("Ferrondo"));
    QCOMPARE(boxText, QStringLiteral("Proceso finalizado"));
    QVERIFY(boxDetails.contains("PROFT"));
    QCOMPARE(boxButtons, int(QMessageBox::Ok));  // one button (besides the details toggle)
    QCOMPARE(form.session().values.FicheroXML, fixture(Which::Ferrondo).toStdString());
    QVERIFY(!child<QPushButton>(form, "exportButton")->isEnabled());
}

// The texts of a modal dialog that Qt draws: its buttons and its labels.
QStringList textsOf(QWidget* dialog) {
    QStringList texts;
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(dialog) && !button->text().isEmpty()) texts << button->text();
    for (auto* label : dialog->findChildren<QLabel*>())
        if (label->isVisibleTo(dialog) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

// Whatever the user's language, Qt's own texts in the dialogs are Spanish: the file dialog's
// labels and buttons, the message boxes' buttons and the details toggle.
void TMFormTest::dialogsInSpanish() {
    QTemporaryDir folder;
    DialogPrompter prompter;
    QStringList fileDialog, messageBox, errorBox;
    QString filter;
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            fileDialog = textsOf(dialog);
            filter = dialog->selectedNameFilter();
            dialog->reject();
            // Answered: a timer left waiting would outlive this test's variables.
            return;
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            (box->icon() == QMessageBox::Critical ? errorBox : messageBox) = textsOf(box);
            box->button(QMessageBox::Ok)->click();
            return;
        }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(10, answer);
    QVERIFY(!prompter.openFile(nullptr, {"Archivo XML", "Archivos XML (*.xml)", "xml", folder.path()}));
    QTimer::singleShot(10, answer);
    prompter.message(nullptr, "Ferrondo", "Proceso finalizado", "ASIGNOMT: 3 registros escritos");
    QTimer::singleShot(10, answer);
    prompter.error(nullptr, "Ferrondo", "No se puede leer el archivo");

    QCOMPARE(filter, QStringLiteral("Archivos XML (*.xml)"));
    for (const char* text : {"&Abrir", "Cancelar", "Ver en:", "&Nombre de fichero:", "Ficheros de tipo:"})
        QVERIFY2(fileDialog.contains(text), qPrintable(fileDialog.join(" | ")));
    for (const char* english : {"&Open", "Cancel", "Look in:", "File &name:", "Files of type:"})
        QVERIFY2(!fileDialog.contains(english), qPrintable(fileDialog.join(" | ")));
    for (const char* text : {"Aceptar", "Mostrar los detalles..."})
        QVERIFY2(messageBox.contains(text), qPrintable(messageBox.join(" | ")));
    QVERIFY2(errorBox.contains("Aceptar"), qPrintable(errorBox.join(" | ")));
}

// The longest line of a report, in the report area's font.
int longestLine(const QTextEdit& area, const QString& report) {
    const QFontMetrics metrics(area.document()->defaultFont());
    int longest = 0;
    for (const QString& line : report.split('\n')) longest = qMax(longest, metrics.horizontalAdvance(line));
    return longest;
}

void TMFormTest::reportFitsTheBox_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("fitsAcross");  // the longest line shows whole
    QTest::addColumn<bool>("scrollsDown");
    const QString line70 = QStringLiteral("Omitido: la sesión 12: la materia «Latín» no está en ASIGNOMT (grupo 1A)");
    QStringList six;
    for (const char* table : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "ASIGT", "DIASHORAST"})
        six << QStringLiteral("%1: 25 registros escritos").arg(table);
    QStringList sixty;
    for (int i = 1; i <= 60; ++i) sixty << QStringLiteral("Omitido: la colocación nº %1 de SOLUC: Quorvel no la colocó (día 0).").arg(i);
    QTest::newRow("an export's six tables")
        << "Tablas escritas en la carpeta de intercambio «/home/secretaria/.wine/drive_c/KTEMP».\n" + six.join('\n')
        << true << false;
    QTest::newRow("lines of 70 characters") << QStringList{line70, line70, line70}.join('\n') << true << false;
    QTest::newRow("sixty lines") << sixty.join('\n') << true << true;
    QTest::newRow("a line wider than the screen") << QString(400, QLatin1Char('x')) << false << false;
}

// The report behind "Mostrar los detalles...": each line whole on one line of the area (or a
// scroll bar across when it is wider than most of the screen), about twenty lines at once and
// the rest scrolling, and a box that the user can make larger.
void TMFormTest::reportFitsTheBox() {
    QFETCH(QString, report);
    QFETCH(bool, fitsAcross);
    QFETCH(bool, scrollsDown);
    QWidget parent;
    bool checked = false;
    std::function<void()> look = [&] {
        auto* box = dynamic_cast<ReportBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, look);
            return;
        }
        // Whatever a check finds, the box closes, so that the test goes on.
        struct Closer {
            QMessageBox* box;
            ~Closer() { box->button(QMessageBox::Ok)->click(); }
        } closer{box};
        QTextEdit* area = box->reportArea();
        QVERIFY(area);
        QVERIFY(!area->isVisible());
        // The details button is the one push button that is not the box's own.
        QPushButton* details = nullptr;
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b != box->button(QMessageBox::Ok)) details = b;
        QVERIFY(details);
        details->click();
        QTRY_VERIFY(area->isVisible());
        QTRY_VERIFY(box->maximumWidth() > box->width());  // no longer a fixed size
        QApplication::processEvents();

        const QFontMetrics metrics(area->document()->defaultFont());
        const int longest = longestLine(*area, report);
        const QRect screen = box->screen()->availableGeometry();
        QCOMPARE(area->lineWrapMode(), QTextEdit::NoWrap);
        if (fitsAcross) {
            QVERIFY2(area->viewport()->width() >= longest,
                     qPrintable(QStringLiteral("%1 < %2").arg(area->viewport()->width()).arg(longest)));
            // As the text is laid out, margins included.
            QVERIFY2(area->viewport()->width() >= area->document()->idealWidth(),
                     qPrintable(QStringLiteral("%1 < %2").arg(area->viewport()->width()).arg(area->document()->idealWidth())));
            QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        } else {
            QVERIFY(box->width() <= screen.width());
            QVERIFY(area->horizontalScrollBar()->maximum() > 0);
        }
        const int lines = int(report.count('\n')) + 1;
        const int shown = area->viewport()->height() / metrics.lineSpacing();
        QVERIFY2(shown >= qMin(lines, 20), qPrintable(QString::number(shown)));
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrollsDown);

        // Larger by the user: the area grows with the box.
        const QSize areaBefore = area->size();
        box->resize(box->width() + 60, box->height() + 60);
        QTRY_VERIFY(area->width() > areaBefore.width() && area->height() > areaBefore.height());
        checked = true;
    };
    QTimer::singleShot(10, look);
    DialogPrompter prompter;
    prompter.message(&parent, QStringLiteral("Ferrondo"), QStringLiteral("Proceso finalizado"), report);
    QVERIFY(checked);
}

void TMFormTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("export, Return") << "exportButton" << int(Qt::Key_Return);
    QTest::newRow("import, Return") << "importButton" << int(Qt::Key_Return);
    QTest::newRow("import, keypad Enter") << "importButton" << int(Qt::Key_Enter);
    QTest::newRow("help, Return") << "helpButton" << int(Qt::Key_Return);
    QTest::newRow("Salir, Return") << "closeButton" << int(Qt::Key_Return);
}

// Enter presses whichever button has the focus, as Space does; the export button stays the
// one default button all the while.
void TMFormTest::enterPressesTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    Rig rig;
    auto form = rig.form(ferrondo());
    form->show();
    QApplication::setActiveWindow(form.get());
    auto* target = child<QPushButton>(*form, button.toLatin1().constData());
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());
    for (const char* name : {"exportButton", "importButton", "helpButton", "closeButton"})
        QCOMPARE(child<QPushButton>(*form, name)->isDefault(), QByteArray(name) == "exportButton");
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    if (button == "exportButton") {
        QCOMPARE(rig.prompter->requests.size(), size_t(1));
    } else if (button == "importButton") {
        QCOMPARE(rig.prompter->requests.size(), size_t(1));
        QVERIFY(rig.prompter->texts().value(0).startsWith("Deberá Abrir"));
    } else if (button == "helpButton") {
        QCOMPARE(rig.prompter->shown.size(), size_t(1));  // no help file beside the program
        QVERIFY(rig.prompter->shown[0].text.contains("GESTIONAULA.chm"));
    } else {
        QVERIFY(!form->isVisible());
    }
    if (button != "exportButton" && button != "importButton") QVERIFY(rig.prompter->requests.empty());
}

// A button with the focus carries a visible mark of its own, and not the default button's: the
// outline along the button's edge, which marks the default, stays as on a button without focus.
void TMFormTest::focusMarkIsNoDefault() {
    FocusStyle style;
    QPushButton button(QStringLiteral("&Salir"));
    const QRect rect(0, 0, 89, 25);
    auto draw = [&](bool focus, bool isDefault) {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.rect = rect;
        option.text = button.text();
        option.state |= QStyle::State_Enabled | QStyle::State_Raised;
        option.state &= ~QStyle::State_HasFocus;
        if (focus) option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        if (isDefault) option.features |= QStyleOptionButton::DefaultButton;
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        style.drawControl(QStyle::CE_PushButton, &option, &painter, &button);
        return image;
    };
    // Pixels that differ, in the whole button or in the two pixels along its edge.
    auto differing = [&](const QImage& a, const QImage& b, bool edgeOnly) {
        int count = 0;
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x) {
                const bool edge = x < 2 || y < 2 || x >= rect.width() - 2 || y >= rect.height() - 2;
                if ((edge || !edgeOnly) && a.pixel(x, y) != b.pixel(x, y)) ++count;
            }
        return count;
    };
    const QImage plain = draw(false, false), focused = draw(true, false), byDefault = draw(false, true);
    // A mark around the text, not a pixel here and there: dots along most of a rectangle.
    const int mark = differing(plain, focused, false);
    QVERIFY2(mark >= 60, qPrintable(QString::number(mark)));
    QCOMPARE(differing(plain, focused, true), 0);
    QVERIFY(differing(plain, byDefault, true) > 0);
}

// The windows load Qt's Spanish texts and the focus style at start; so do their tests.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installSpanish(app);
    installFocusStyle();
    TMFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tmform_test.moc"
