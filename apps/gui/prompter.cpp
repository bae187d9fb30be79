#include "apps/gui/prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qv::gui {

std::optional<QString> DialogPrompter::openFile(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, request.title, request.startDir, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is accepted; the run then reports the missing file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void DialogPrompter::message(QWidget* parent, const QString& caption, const QString& text,
                             const QString& details) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
}

void DialogPrompter::error(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace qv::gui
