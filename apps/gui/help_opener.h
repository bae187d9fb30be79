// Showing the compiled help file.
#pragma once
#include <optional>

#include <QString>

namespace qv::gui {

class HelpOpener {
public:
    virtual ~HelpOpener() = default;
    // context: the help context to show; nullopt for the contents. False when nothing could
    // show the file.
    virtual bool open(const QString& file, std::optional<int> context) = 0;
};

// Hands the file to the desktop's viewer for its type. Viewers of compiled help take no
// context on their command line, so the file opens at its start page.
class DesktopHelpOpener : public HelpOpener {
public:
    bool open(const QString& file, std::optional<int> context) override;
};

}  // namespace qv::gui
