// The help on Linux: which page F1 and "F1 Ayuda" open from the pages installed beside the
// compiled help, and the compiled file itself where the pages are not installed.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "apps/gui/help_opener.h"
#include "apps/gui/tmform.h"
#include "fakes.h"
#include "shell/command_line.h"

using namespace qv::gui;
using namespace qv::gui::test;

// Lets a std::optional<int> travel in a QVariant, which the "context" column and its QFETCH need.
// It stands outside the namespaces because the macro specialises a Qt template.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A program folder as the installation leaves it: the compiled help beside the program and,
// when asked, the pages where the program looks for them.
struct Installation {
    // Deletes the folder when the Installation is destroyed, so the object has to outlive every
    // open and comparison that uses its paths.
    QTemporaryDir temp;

    QString bin() const { return temp.path() + "/bin"; }
    // Built from the opener's own defaultPagesRoot(), taken relative to bin(), so the pages are
    // installed and expected under the same root.
    QString pages(const QString& help) const {
        return QDir(bin() + "/" + DesktopHelpOpener::defaultPagesRoot()).filePath(help);
    }
    // Creates an empty .chm, since only its path matters here, and returns that path. help names
    // the pages' folder and chmOnDisk the file, so the two can differ in case.
    QString install(const QString& help, const QString& chmOnDisk, bool withPages) {
        QDir().mkpath(bin());
        QFile chm(bin() + "/" + chmOnDisk);
        if (!chm.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(chm.fileName()));
        if (withPages) copyFolder(QStringLiteral(QV_HELP_PAGES) + "/" + help, pages(help));
        return chm.fileName();
    }
    static void copyFolder(const QString& from, const QString& to) {
        QDir().mkpath(to);
        const QStringList files = QDir(from).entryList(QDir::Files);
        // A missing folder also lists as empty, so a wrong QV_HELP_PAGES stops the run here
        // instead of looking like pages that were not installed.
        if (files.isEmpty()) qFatal("no help pages in %s", qPrintable(from));
        for (const QString& f : files) QFile::copy(from + "/" + f, to + "/" + f);
    }
};

struct Launches {
    std::vector<QUrl> urls;
    // The returned function keeps a pointer to this object, so the Launches must stay in place for
    // as long as an opener may call it. It answers true, as a launch that succeeded, and nothing
    // is really opened.
    DesktopHelpOpener::Launcher launcher() {
        return [this](const QUrl& url) {
            urls.push_back(url);
            return true;
        };
    }
};

}  // namespace

// Qt Test pairs page with page_data by name and runs page once per row, each time with a fresh
// Installation.
class HelpOpenerTest : public QObject {
    Q_OBJECT

private slots:
    void page_data();
    void page();
    void keyAndButtonInTheWindow();
};

void HelpOpenerTest::page_data() {
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("chmOnDisk");
    QTest::addColumn<bool>("withPages");
    QTest::addColumn<QString>("removed");  // a page taken away after installing
    QTest::addColumn<std::optional<int>>("context");
    QTest::addColumn<QString>("expected");  // page in the help's folder; "" for the .chm
    // contents holds no value, which asks for the help without a topic; f1 is the context number
    // 3.
    const std::optional<int> contents, f1 = 3;
    QTest::newRow("Ferrondo F1") << "GESTIONAULA" << "GESTIONAULA.chm" << true << "" << f1
                                 << "principal.html";
    QTest::newRow("Ferrondo contents") << "GESTIONAULA" << "GESTIONAULA.chm" << true << ""
                                       << contents << "index.html";
    QTest::newRow("Maltesor F1") << "SIGAD" << "SIGAD.chm" << true << "" << f1
                                 << "principal.html";
    QTest::newRow("Maltesor contents") << "SIGAD" << "SIGAD.chm" << true << "" << contents
                                       << "index.html";
    // Only the .chm is in lower case; the pages stay under GESTIONAULA, so the folder has to be
    // found despite the difference.
    QTest::newRow("file found in another case") << "GESTIONAULA" << "gestionaula.chm" << true
                                                << "" << f1 << "principal.html";
    QTest::newRow("context not in the map") << "SIGAD" << "SIGAD.chm" << true << ""
                                            << std::optional<int>(7) << "index.html";
    // Context 3 leads to principal.html in the rows above; with that page removed, the contents
    // page is expected instead.
    QTest::newRow("context's page missing") << "SIGAD" << "SIGAD.chm" << true
                                            << "principal.html" << f1 << "index.html";
    QTest::newRow("pages not installed") << "GESTIONAULA" << "GESTIONAULA.chm" << false << ""
                                         << f1 << "";
    // The pages are all there except the .hhp, and the expected result is the .chm, not
    // index.html.
    QTest::newRow("project missing") << "GESTIONAULA" << "GESTIONAULA.chm" << true
                                     << "GESTIONAULA.hhp" << f1 << "";
}

void HelpOpenerTest::page() {
    QFETCH(QString, help);
    QFETCH(QString, chmOnDisk);
    QFETCH(bool, withPages);
    QFETCH(QString, removed);
    QFETCH(std::optional<int>, context);
    QFETCH(QString, expected);
    Installation installation;
    const QString chm = installation.install(help, chmOnDisk, withPages);
    // Has to come after install and before open. A row naming a page that was never installed
    // fails here.
    if (!removed.isEmpty()) QVERIFY(QFile::remove(installation.pages(help) + "/" + removed));

    Launches launches;
    DesktopHelpOpener opener(launches.launcher());
    QVERIFY(opener.open(chm, context));
    // A failed QCOMPARE leaves the function, so urls[0] below is read only when there is exactly
    // one launch.
    QCOMPARE(launches.urls.size(), size_t(1));
    const QString want = expected.isEmpty() ? chm : installation.pages(help) + "/" + expected;
    QCOMPARE(launches.urls[0], QUrl::fromLocalFile(QFileInfo(want).absoluteFilePath()));
}

// The whole way from the window: F1 opens the window's topic, "F1 Ayuda" the contents.
void HelpOpenerTest::keyAndButtonInTheWindow() {
    Installation installation;
    installation.install(QStringLiteral("GESTIONAULA"), QStringLiteral("GESTIONAULA.chm"), true);
    Launches launches;
    // The program path lies in bin(), beside the .chm just installed; no file called ferrondo is
    // created there.
    Services services{std::make_shared<ScriptedPrompter>(), std::make_shared<RecordingEmbedder>(),
                      std::make_shared<DesktopHelpOpener>(launches.launcher()),
                      installation.bin() + "/ferrondo", {}};
    // Set before the form is built, so that it points to the scratch folder from the form's
    // construction on.
    qputenv("KTEMP", installation.temp.path().toLocal8Bit());
    TMForm form(ferrondo(), qv::shell::parseCommandLine({}), services);
    form.show();
    QTest::keyClick(&form, Qt::Key_F1);
    QPushButton* helpButton = nullptr;
    // The button is found by its visible caption; if that changes, helpButton stays null and the
    // check below stops the test before the click.
    for (auto* button : form.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("F1 Ayuda")) helpButton = button;
    QVERIFY(helpButton);
    helpButton->click();

    const QString pages = QFileInfo(installation.pages(QStringLiteral("GESTIONAULA"))).absoluteFilePath();
    QCOMPARE(launches.urls.size(), size_t(2));
    // The URLs are in the order of the actions: the key press first, then the button.
    QCOMPARE(launches.urls[0], QUrl::fromLocalFile(pages + "/principal.html"));
    QCOMPARE(launches.urls[1], QUrl::fromLocalFile(pages + "/index.html"));
}

QTEST_MAIN(HelpOpenerTest)
#include "help_opener_test.moc"
