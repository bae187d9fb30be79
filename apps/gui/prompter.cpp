#include "apps/gui/prompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "apps/gui/report_box.h"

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
    ReportBox box(QMessageBox::NoIcon, caption, text, parent);
    box.setReport(details);
    box.exec();
}

bool DialogPrompter::messageOfferingPage(QWidget* parent, const QString& caption, const QString& text,
                                         const QString& details, const QString& pageButton) {
    ReportBox box(QMessageBox::NoIcon, caption, text, parent);
    box.setReport(details);
    QAbstractButton* page = box.addButton(pageButton, QMessageBox::ActionRole);
    // Enter accepts, as in every other message: the page opens only when asked for.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == page;
}

void DialogPrompter::error(QWidget* parent, const QString& caption, const QString& text) {
    ReportBox box(QMessageBox::Critical, caption, text, parent);
    box.exec();
}

}  // namespace qv::gui
