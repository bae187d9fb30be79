// The message boxes of both windows: QMessageBox with a report that can be read. Its details
// area takes the report's longest line without wrapping (up to most of the screen's width)
// and about twenty lines, longer reports scroll, and the user may make the box larger.
// Enter presses the button that has the focus.
#pragma once
#include <QMessageBox>

class QTextEdit;

namespace qv::gui {

class ReportBox : public QMessageBox {
public:
    ReportBox(Icon icon, const QString& caption, const QString& text, QWidget* parent);

    // The report, shown behind the details button. Empty: no details.
    void setReport(const QString& report);
    // The area that shows the report; null when there is none.
    QTextEdit* reportArea() const;

    // How much of the screen the report may take at most, and how many lines it shows at once.
    static constexpr double kScreenShare = 0.8;
    static constexpr int kShownLines = 20;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitReport();
    void allowResizing();
};

}  // namespace qv::gui
