// Saves pictures of both windows, alone and embedded in a stand-in for the timetabler's
// window, and of "Proceso finalizado" with the report of an export of the example school, for
// the documentation. Needs an X server (see screenshots.sh):
//   qv_gui_screenshots OUTPUT_DIR EXAMPLE_SCHOOL_XML
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <cstdio>

#include "apps/gui/focus_style.h"
#include "apps/gui/report_box.h"
#include "apps/gui/spanish.h"
#include "apps/gui/tmform.h"
#include "shell/export_driver.h"
#include "xml/document.h"

using namespace qv::gui;
using qv::shell::Program;

namespace {

// The timetabler's window, as far as a picture needs it.
class HostWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x50, 0x70, 0xA0));
        p.fillRect(0, 0, width(), 24, QColor(0x20, 0x30, 0x60));
        p.setPen(Qt::white);
        p.drawText(8, 17, QStringLiteral("Quorvel"));
    }
};

void settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 700) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

bool save(const QPixmap& picture, const QString& path) {
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

qv::shell::CommandLine embeddedIn(const QWidget& host, qv::shell::Mode mode) {
    qv::shell::CommandLine line;
    line.argumentCount = 2;
    line.mode = mode;
    line.handle = host.winId();
    return line;
}

// The report of a real export of the example school, as "Proceso finalizado" shows it, with
// its details open. The tables go to a scratch folder; the report names the exchange folder
// as the Windows build has it.
bool saveReport(const Program& program, const QString& school, const QString& scratch, const QString& path) {
    qv::xml::Document doc;
    if (!doc.load(school.toStdString()).ok) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(school));
        return false;
    }
    const QString tables = scratch + "/KTEMP";
    QDir().mkpath(tables);
    qv::shell::Report report;
    qv::shell::runBuilders(doc, tables.toStdString(), program.builders(), report);
    report.tablesWrittenIn("C:\\KTEMP");
    ReportBox box(QMessageBox::NoIcon, QString::fromStdString(program.title), QStringLiteral("Proceso finalizado"), nullptr);
    box.setReport(QString::fromStdString(report.render()));
    box.show();
    settle();
    for (QPushButton* button : box.findChildren<QPushButton*>())
        if (button != box.button(QMessageBox::Ok)) button->click();  // the details button
    settle();
    return save(box.grab(), path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // As the programs start: Qt's texts in Spanish, the focus drawn as they draw it.
    installSpanish(app);
    installFocusStyle();
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv_gui_screenshots OUTPUT_DIR EXAMPLE_SCHOOL_XML\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir scratch;  // Quorvel.ini of the embedded windows, never the real one
    Services services;
    services.programPath = scratch.path() + "/programa";
    bool ok = true;

    struct Shot {
        Program program;
        QString name;
        qv::shell::Mode embeddedMode;  // neither word for Ferrondo, so that no run starts
    };
    const Shot shots[] = {{ferrondo(), QStringLiteral("ferrondo"), qv::shell::Mode::Other},
                          {maltesor(), QStringLiteral("maltesor"), qv::shell::Mode::Importar}};
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    for (const Shot& shot : shots) {
        {
            TMForm alone(shot.program, qv::shell::CommandLine{}, services);
            alone.show();
            settle();
            ok = save(alone.grab(), out + "/" + shot.name + ".png") && ok;
        }
        HostWindow host;
        host.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        host.setGeometry(QRect(QPoint(0, 0), screen));
        host.show();
        settle();
        TMForm embedded(shot.program, embeddedIn(host, shot.embeddedMode), services);
        embedded.show();
        settle();
        // The X server's picture of the host, with the embedded window in it.
        ok = save(QGuiApplication::primaryScreen()->grabWindow(host.winId()),
                  out + "/" + shot.name + "-embedded.png") && ok;
    }
    ok = saveReport(ferrondo(), QString::fromLocal8Bit(argv[2]), scratch.path(), out + "/ferrondo-informe.png") && ok;
    return ok ? 0 : 1;
}
