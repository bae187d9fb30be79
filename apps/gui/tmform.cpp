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
#include "shell/form.h"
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

QRect qtRect(const shell::Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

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
        form_.services_.prompter->message(&form_, form_.title_, fromUtf8(text),
                                          fromUtf8(details));
    }
    void showMessageOfferingPage(const std::string& text, const std::string& details,
                                 const std::string& page) override {
        if (!form_.services_.prompter->messageOfferingPage(&form_, form_.title_, fromUtf8(text),
                                                           fromUtf8(details), QStringLiteral("Ver el horario")))
            return;
        const QString path = fromLocalPath(page);
        if (!form_.services_.openPage(QUrl::fromLocalFile(path)))
            showError("No se ha podido abrir la página del horario " + base::quoted(path.toStdString()) +
                      " en el navegador.");
    }
    void showError(const std::string& text) override {
        form_.services_.prompter->error(&form_, form_.title_, fromUtf8(text));
    }
    void setBusy(bool busy) override { form_.setBusy(busy); }
    void disableButtons() override {
        const QString why = fromUtf8(shell::buttonsDoneHint(form_.program().title));
        for (QPushButton* button : {form_.exportButton_, form_.importButton_}) {
            button->setEnabled(false);
            button->setToolTip(why);
        }
    }
    void close() override { form_.close(); }

private:
    TMForm& form_;
};

namespace {

// The real dialogs, embedder, help viewer and browser where the caller gave none.
Services withDefaults(Services services) {
    if (!services.prompter) services.prompter = std::make_shared<DialogPrompter>();
    if (!services.embedder) services.embedder = std::make_shared<X11Embedder>();
    if (!services.help) services.help = std::make_shared<DesktopHelpOpener>();
    if (!services.openPage) services.openPage = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (services.programPath.isEmpty()) services.programPath = QCoreApplication::applicationFilePath();
    return services;
}

}  // namespace

TMForm::TMForm(shell::Program program, const shell::CommandLine& commandLine, Services services,
               QWidget* parent)
    : QWidget(parent), services_(withDefaults(std::move(services))), bridge_(std::make_unique<Bridge>(*this)),
      form_(std::move(program), commandLine, *bridge_, tables::defaultExchangeDirectory(),
            localPath(services_.programPath)),
      title_(fromUtf8(form_.program().title)) {
    setObjectName(QStringLiteral("MForm"));
    setWindowTitle(fromUtf8(form_.program().caption));
    // A fixed dialog frame: a caption and a close box, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    buildControls();

    if (form_.program().centreOnShow) {
        // Embedded, the same coordinates count from the host's top-left corner.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - kClientWidth) / 2,
                 area.y() + (area.height() - kClientHeight) / 2);
        }
    } else {
        move(form_.program().designPosition.x, form_.program().designPosition.y);
    }
    examineCommandLine();
}

TMForm::~TMForm() {
    if (form_.embedded()) services_.embedder->release(*this);
    if (busy_) QApplication::restoreOverrideCursor();
}

void TMForm::buildControls() {
    exportPanel_ = new GradientPanel(QColor(0xE8, 0xF0, 0xFF), QColor(0x6A, 0x8C, 0xC8), this);
    exportPanel_->setObjectName(QStringLiteral("exportPanel"));
    exportPanel_->setGeometry(qtRect(program().exportPanel));
    exportLabel_ = makeLabel(QStringLiteral("exportLabel"), fromUtf8(program().exportText), QRect(24, 24, 265, 57),
                       exportPanel_);
    exportButton_ = makeButton(QStringLiteral("exportButton"), QStringLiteral("Aceptar"),
                           QRect(96, 120, 89, 25), exportPanel_);
    exportButton_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    exportButton_->setDefault(true);

    importPanel_ = new GradientPanel(QColor(0xFF, 0xF4, 0xE0), QColor(0xD0, 0x9A, 0x50), this);
    importPanel_->setObjectName(QStringLiteral("importPanel"));
    importPanel_->setGeometry(316, 0, 317, 169);
    importLabel_ = makeLabel(QStringLiteral("importLabel"), fromUtf8(program().importText), QRect(8, 24, 305, 57),
                       importPanel_);
    importButton_ = makeButton(QStringLiteral("importButton"), QStringLiteral("Aceptar"),
                           QRect(96, 120, 89, 25), importPanel_);
    importButton_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

    // The footer_ comes last so that it lies over the panels' one-pixel overlap.
    footer_ = new GradientPanel(QColor(0xF4, 0xF4, 0xF4), QColor(0xA8, 0xA8, 0xA8), this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->setGeometry(0, 168, 633, 97);
    versionLabel_ = new QLabel(fromUtf8(program().versionText), footer_);
    versionLabel_->setObjectName(QStringLiteral("versionLabel"));
    versionLabel_->setGeometry(qtRect(program().versionLabel));
    QFont bold = versionLabel_->font();
    bold.setBold(true);
    versionLabel_->setFont(bold);
    QPalette red = versionLabel_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    versionLabel_->setPalette(red);
    closeButton_ = makeButton(QStringLiteral("closeButton"), QStringLiteral("&Salir"),
                        QRect(256, 32, 89, 25), footer_);
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    helpButton_ = makeButton(QStringLiteral("helpButton"), QStringLiteral("F1 Ayuda"), qtRect(program().helpButton),
                         footer_);

    connect(exportButton_, &QPushButton::clicked, this, [this] { runExport(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { runImport(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { close(); });
    connect(helpButton_, &QPushButton::clicked, this, [this] { showHelpContents(); });
}

void TMForm::examineCommandLine() {
    QString hostProblem;
    const shell::Form::Start start = form_.start([&](std::uint64_t handle) {
        hostProblem = services_.embedder->hostProblem(handle);
        return hostProblem.isEmpty();
    });
    // The embedder says why it cannot take the host (under X11 or not) where it knows.
    if (!start.message.empty())
        services_.prompter->error(this, title_, hostProblem.isEmpty() ? fromUtf8(start.message) : hostProblem);
    if (start.embed) {
        // No border and no caption bar (a title hint would bring the frame back).
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        if (program().panelsByMode) move(0, 0);
        services_.embedder->embed(*this, form_.commandLine().handle);
    }

    const QRect client(0, 0, kClientWidth, kClientHeight);
    switch (form_.panels()) {
    case shell::Form::Panels::ImportOnly:
        exportPanel_->hide();
        importPanel_->setGeometry(client);
        importPanel_->raise();
        break;
    case shell::Form::Panels::ExportOnly:
        importPanel_->hide();
        exportPanel_->setGeometry(client);
        exportPanel_->raise();
        break;
    case shell::Form::Panels::Both:
        break;
    }
}

void TMForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the window is on the screen: Ferrondo starts the requested run by itself, the first
    // time only.
    QTimer::singleShot(0, this, [this] { form_.shown(); });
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

void TMForm::closeEvent(QCloseEvent* event) {
    const std::string problem = form_.closing();
    if (!problem.empty()) services_.prompter->error(this, title_, fromUtf8(problem));
    event->accept();
    if (onClosed) onClosed();
}

void TMForm::runExport() { form_.exportar(); }

void TMForm::runImport() { form_.importar(); }

void TMForm::showHelpContents() { openHelp(std::nullopt); }

void TMForm::showHelpContext(int context) { openHelp(context); }

void TMForm::openHelp(std::optional<int> context) {
    const shell::HelpFile help = form_.helpFile();
    if (!help.problem.empty()) {
        services_.prompter->message(this, title_, fromUtf8(help.problem), {});
        return;
    }
    const QString file = fromLocalPath(help.path);
    if (!services_.help->open(file, context))
        services_.prompter->message(this, title_,
                                    fromUtf8(shell::helpViewerMissing(help.path)), {});
}

QString TMForm::dialogStartDir() const {
    // The last file chosen, in either direction, is where the user goes on.
    const std::string& last = form_.session().values.FicheroXML;
    if (!last.empty()) return fromLocalPath(last);
    return fromLocalPath(form_.dialogStartDir());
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
