#include "apps/gui/help_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace qv::gui {

bool DesktopHelpOpener::open(const QString& file, std::optional<int>) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace qv::gui
