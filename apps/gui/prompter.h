// The dialogs through which the window asks and tells the user: the open-file dialog and the
// message boxes. Tests put a scripted one in its place.
#pragma once
#include <optional>

#include <QString>

class QWidget;

namespace qv::gui {

struct FileRequest {
    QString title;          // "Archivo XML"
    QString filter;         // "Archivos XML (*.xml)"
    QString defaultSuffix;  // "xml"
    QString startDir;       // a folder, or a file to select; empty: the dialog's own choice
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // nullopt when the user cancels.
    virtual std::optional<QString> openFile(QWidget* parent, const FileRequest& request) = 0;
    // A message box with one button; details, when not empty, is shown apart from the text.
    virtual void message(QWidget* parent, const QString& caption, const QString& text,
                         const QString& details) = 0;
    virtual void error(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The message of a completed import, with a second button, pageButton, that offers to open
    // the timetable's page. True when the user chose it.
    virtual bool messageOfferingPage(QWidget* parent, const QString& caption, const QString& text,
                                     const QString& details, const QString& pageButton) {
        (void)pageButton;
        message(parent, caption, text, details);
        return false;
    }
};

// QFileDialog and QMessageBox.
class DialogPrompter : public Prompter {
public:
    std::optional<QString> openFile(QWidget* parent, const FileRequest& request) override;
    void message(QWidget* parent, const QString& caption, const QString& text,
                 const QString& details) override;
    void error(QWidget* parent, const QString& caption, const QString& text) override;
    bool messageOfferingPage(QWidget* parent, const QString& caption, const QString& text,
                             const QString& details, const QString& pageButton) override;
};

}  // namespace qv::gui
