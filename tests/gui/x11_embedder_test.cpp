// The X11 embedder on a real X server: a window embedded twice ends in the second host, and
// the embedder keeps one host's stand-in at a time, none left once it goes.
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include "apps/gui/embedder.h"

using qv::gui::X11Embedder;

namespace {

int foreignWindows() {
    int n = 0;
    for (const QWindow* w : QGuiApplication::allWindows()) n += w->type() == Qt::ForeignWindow;
    return n;
}

}  // namespace

class X11EmbedderTest : public QObject {
    Q_OBJECT

private slots:
    // Run by support/with_display.sh, which skips the test where no X server can start.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void hostProblem() {
        QWidget host;
        host.show();
        X11Embedder embedder;
        QVERIFY(embedder.hostProblem(host.winId()).isEmpty());
        const QString problem = embedder.hostProblem(0x7FFFFFF);
        QVERIFY2(problem.startsWith(QStringLiteral("No existe ninguna ventana con el identificador 7FFFFFF.")),
                 qPrintable(problem));
    }

    void embeddingAgainMovesTheWindowAndLetsTheFirstHostGo() {
        QWidget first, second;
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QWidget form;
        form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        {
            X11Embedder embedder;
            embedder.embed(form, first.winId());
            QCOMPARE(foreignWindows(), 1);
            QCOMPARE(form.windowHandle()->parent()->winId(), first.winId());

            embedder.embed(form, second.winId());
            QCOMPARE(foreignWindows(), 1);
            QVERIFY(form.windowHandle());
            QCOMPARE(form.windowHandle()->parent()->winId(), second.winId());

            embedder.release(form);
            QCOMPARE(form.windowHandle()->parent(), nullptr);
        }
        QCOMPARE(foreignWindows(), 0);
        // The widget outlives the embedder whole.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
};

QTEST_MAIN(X11EmbedderTest)
#include "x11_embedder_test.moc"
