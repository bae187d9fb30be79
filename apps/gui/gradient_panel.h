// A panel filled with a vertical colour gradient, on which the labels and buttons stand.
#pragma once
#include <QColor>
#include <QWidget>

namespace qv::gui {

class GradientPanel : public QWidget {
public:
    GradientPanel(QColor top, QColor bottom, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor top_;
    QColor bottom_;
};

}  // namespace qv::gui
