#include "apps/gui/tmform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

#include "apps/gui/gradient_panel.h"
#include "shell/export_driver.h"
#include "shell/form.h"
#include "shell/ini_file.h"
#include "base/error.h"
#include "base/text.h"
#include "tables/exchange_dir.h"

namespace qv::gui {

namespace {

constexpr int kClientWidth = 632;
constexpr int kClientHeight = 266;
constexpr int kHelpContext = 3;

QString fromUtf8(const std::string& text) {
    // The converters break lines the Windows way; a message box wants plain line feeds.
    return QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Paths cross to the converters in the file system's own encoding.
std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromLocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QFont labelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

QLabel* makeLabel(const QString& name, const QString& text, const QRect& at, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(at);
    label->setFont(labelFont());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Enter presses the button that has the focus, as Space does. (A push button outside a dialog
// takes Enter only as the default button; making the others auto-default would draw each of
// them as a second default while it has the focus.) The focus has a mark of its own.
class FormButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!event->isAutoRepeat()) click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QPushButton* makeButton(const QString& name, const QString& text, const QRect& at,
                        QWidget* parent) {
    auto* button = new FormButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(at);
    return button;
}

}  // namespace

// What the export driver and the write-backs ask of the window.
class TMForm::Bridge : public shell::Window {
public:
    explicit Bridge(TMForm& form) : form_(form) {}

    std::optional<std::string> chooseFile() override {
        FileRequest request{QStringLiteral("Archivo XML"), QStringLiteral("Archivos XML (*.xml)"),
                            QStringLiteral("xml"), form_.dialogStartDir()};
        auto chosen = form_.services_.prompter->openFile(&form_, request);
        if (!chosen || chosen->isEmpty()) return std::nullopt;
        return localPath(*chosen);
    }
    void showMessage(const std::string& text, const std::string& details) override {
        form_.services_.prompter->message(&form_, form_.program_.title, fromUtf8(text),
                                          fromUtf8(details));
    }
    void showMessageOfferingPage(const std::string& text, const std::string& details,
                                 const std::string& page) override {
        if (!form_.services_.prompter->messageOfferingPage(&form_, form_.program_.title, fromUtf8(text),
                                                           fromUtf8(details), QStringLiteral("Ver el horario")))
            return;
        const QString path = fromLocalPath(page);
        if (!form_.services_.openPage(QUrl::fromLocalFile(path)))
            showError("No se ha podido abrir la página del horario " + base::quoted(path.toStdString()) +
                      " en el navegador.");
    }
    void showError(const std::string& text) override {
        form_.services_.prompter->error(&form_, form_.program_.title, fromUtf8(text));
    }
    void setBusy(bool busy) override { form_.setBusy(busy); }
    void disableButtons() override {
        const QString why = fromUtf8(shell::buttonsDoneHint(form_.program_.title.toStdString()));
        for (QPushButton* button : {form_.exportButton_, form_.importButton_}) {
            button->setEnabled(false);
            button->setToolTip(why);
        }
    }
    void close() override { form_.close(); }

private:
    TMForm& form_;
};

TMForm::TMForm(Program program, const shell::CommandLine& commandLine, Services services,
               QWidget* parent)
    : QWidget(parent), program_(std::move(program)), commandLine_(commandLine),
      services_(std::move(services)) {
    if (!services_.prompter) services_.prompter = std::make_shared<DialogPrompter>();
    if (!services_.embedder) services_.embedder = std::make_shared<X11Embedder>();
    if (!services_.help) services_.help = std::make_shared<DesktopHelpOpener>();
    if (!services_.openPage)
        services_.openPage = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (services_.programPath.isEmpty())
        services_.programPath = QCoreApplication::applicationFilePath();

    bridge_ = std::make_unique<Bridge>(*this);
    session_ = std::make_unique<shell::Session>(*bridge_, tables::defaultExchangeDirectory());
    session_->disableAfterRun = program_.disableAfterRun;
    session_->values.ResultadoTransformacion = shell::kResultadoInicial;

    setObjectName(QStringLiteral("MForm"));
    setWindowTitle(program_.caption);
    // A fixed dialog frame: a caption and a close box, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    buildControls();

    if (program_.centreOnShow) {
        // Embedded, the same coordinates count from the host's top-left corner.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - kClientWidth) / 2,
                 area.y() + (area.height() - kClientHeight) / 2);
        }
    } else {
        move(program_.designPosition);
    }
    examineCommandLine(commandLine_);
}

TMForm::~TMForm() {
    if (embedded_) services_.embedder->release(*this);
    if (busy_) QApplication::restoreOverrideCursor();
}

void TMForm::buildControls() {
    exportPanel_ = new GradientPanel(QColor(0xE8, 0xF0, 0xFF), QColor(0x6A, 0x8C, 0xC8), this);
    exportPanel_->setObjectName(QStringLiteral("exportPanel"));
    exportPanel_->setGeometry(program_.exportPanelAt);
    exportLabel_ = makeLabel(QStringLiteral("exportLabel"), program_.exportText, QRect(24, 24, 265, 57),
                       exportPanel_);
    exportButton_ = makeButton(QStringLiteral("exportButton"), QStringLiteral("Aceptar"),
                           QRect(96, 120, 89, 25), exportPanel_);
    exportButton_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    exportButton_->setDefault(true);

    importPanel_ = new GradientPanel(QColor(0xFF, 0xF4, 0xE0), QColor(0xD0, 0x9A, 0x50), this);
    importPanel_->setObjectName(QStringLiteral("importPanel"));
    importPanel_->setGeometry(316, 0, 317, 169);
    importLabel_ = makeLabel(QStringLiteral("importLabel"), program_.importText, QRect(8, 24, 305, 57),
                       importPanel_);
    importButton_ = makeButton(QStringLiteral("importButton"), QStringLiteral("Aceptar"),
                           QRect(96, 120, 89, 25), importPanel_);
    importButton_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

    // The footer_ comes last so that it lies over the panels' one-pixel overlap.
    footer_ = new GradientPanel(QColor(0xF4, 0xF4, 0xF4), QColor(0xA8, 0xA8, 0xA8), this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->setGeometry(0, 168, 633, 97);
    versionLabel_ = new QLabel(program_.versionText, footer_);
    versionLabel_->setObjectName(QStringLiteral("versionLabel"));
    versionLabel_->setGeometry(program_.versionLabelAt);
    QFont bold = versionLabel_->font();
    bold.setBold(true);
    versionLabel_->setFont(bold);
    QPalette red = versionLabel_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    versionLabel_->setPalette(red);
    closeButton_ = makeButton(QStringLiteral("closeButton"), QStringLiteral("&Salir"),
                        QRect(256, 32, 89, 25), footer_);
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    helpButton_ = makeButton(QStringLiteral("helpButton"), QStringLiteral("F1 Ayuda"), program_.helpButtonAt,
                         footer_);

    connect(exportButton_, &QPushButton::clicked, this, [this] { runExport(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { runImport(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { close(); });
    connect(helpButton_, &QPushButton::clicked, this, [this] { showHelpContents(); });
}

void TMForm::examineCommandLine(const shell::CommandLine& commandLine) {
    if (!commandLine.fromTimetabler()) return;
    // An unreadable handle leaves the window on its own: not embedded, and nothing written to
    // Quorvel.ini.
    if (!commandLine.handleError.empty()) {
        services_.prompter->error(this, program_.title, fromUtf8(commandLine.handleError));
        return;
    }
    if (!commandLine.handleRead()) return;
    // A handle that names no window only keeps the window out of the timetabler's: the
    // timetabler still waits for the run and for its outcome in Quorvel.ini.
    session_->values.NumParametros = 2;
    const QString problem = services_.embedder->hostProblem(commandLine.handle);
    if (!problem.isEmpty()) {
        services_.prompter->error(this, program_.title, problem);
    } else {
        // No border and no caption bar (a title hint would bring the frame back).
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        if (program_.panelsByMode) move(0, 0);
        services_.embedder->embed(*this, commandLine.handle);
        embedded_ = true;
    }

    if (program_.panelsByMode) {
        const QRect client(0, 0, kClientWidth, kClientHeight);
        if (commandLine.mode == shell::Mode::Importar) {
            exportPanel_->hide();
            importPanel_->setGeometry(client);
            importPanel_->raise();
        } else if (commandLine.mode == shell::Mode::Exportar) {
            importPanel_->hide();
            exportPanel_->setGeometry(client);
            exportPanel_->raise();
        }
    }
}

void TMForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // The count of arguments decides, not the embedding: an unreadable handle still runs.
    if (program_.startRunOnShow && commandLine_.fromTimetabler())
        QTimer::singleShot(0, this, [this] { startRequestedRun(); });
}

// F1 shows the window's help context wherever the focus is: no control here takes the key, so
// it reaches the window from any of them. (A window shortcut would need the window to be the
// active one, which an embedded window never becomes.)
void TMForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        showHelpContext(kHelpContext);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMForm::startRequestedRun() {
    if (commandLine_.mode == shell::Mode::Importar)
        runImport();
    else if (commandLine_.mode == shell::Mode::Exportar)
        runExport();
}

void TMForm::closeEvent(QCloseEvent* event) {
    if (session_->values.timetablerMode()) {
        try {
            shell::writeResult(localPath(services_.programPath),
                               session_->values.ResultadoTransformacion);
        } catch (const std::exception& e) {
            services_.prompter->error(this, program_.title, QString::fromStdString(e.what()));
        }
    }
    event->accept();
    if (onClosed) onClosed();
}

template <class Run>
void TMForm::guarded(Run run) {
    // A run shows modal dialogs; the window must not start another one meanwhile.
    if (running_) return;
    running_ = true;
    try {
        run();
    } catch (...) {
        // Out of memory included: a message in the user's words, never the library's own.
        session_->fail(shell::failureMessage(std::current_exception()));
    }
    running_ = false;
}

void TMForm::runExport() {
    guarded([this] { shell::exportar(*session_, program_.builders); });
}

void TMForm::runImport() {
    guarded([this] { program_.importar(*session_); });
}

void TMForm::showHelpContents() { openHelp(std::nullopt); }

void TMForm::showHelpContext(int context) { openHelp(context); }

void TMForm::openHelp(std::optional<int> context) {
    const shell::HelpFile help =
        shell::findHelpFile(localPath(services_.programPath), program_.helpFile.toStdString());
    if (!help.problem.empty()) {
        services_.prompter->message(this, program_.title, fromUtf8(help.problem), {});
        return;
    }
    const QString file = fromLocalPath(help.path);
    if (!services_.help->open(file, context))
        services_.prompter->message(this, program_.title,
                                    fromUtf8(shell::helpViewerMissing(help.path)), {});
}

QString TMForm::dialogStartDir() const {
    // The last file chosen, in either direction, is where the user goes on.
    if (!session_->values.FicheroXML.empty()) return fromLocalPath(session_->values.FicheroXML);
    if (!program_.dialogInSauce) return {};
    return fromLocalPath(shell::sauceFolder(session_->exchangeDir));
}

void TMForm::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace qv::gui
