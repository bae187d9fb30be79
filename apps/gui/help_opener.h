// Showing the help.
#pragma once
#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

namespace qv::gui {

class HelpOpener {
public:
    virtual ~HelpOpener() = default;
    // file: the compiled help file found beside the program. context: the help context to
    // show; nullopt for the contents. False when nothing could show the help.
    virtual bool open(const QString& file, std::optional<int> context) = 0;
};

// The help's pages as plain HTML, installed apart from the compiled file: the folder named
// after the file (GESTIONAULA for GESTIONAULA.chm) inside pagesRoot, a folder given relative
// to the compiled file's own. The folder holds the pages and the help project (.hhp), whose
// context map says which page shows which context.
//
// The page for the context (the project's default topic, its contents, for nullopt or for a
// context that the map lacks), or nullopt when the pages are not installed.
std::optional<QUrl> helpPage(const QString& file, std::optional<int> context,
                             const QString& pagesRoot);

// Opens the help in the desktop's programs. The viewers of compiled help on Linux take no help
// context, so where the pages are installed the page of the context opens in the browser;
// elsewhere the compiled file opens at its start.
class DesktopHelpOpener : public HelpOpener {
public:
    using Launcher = std::function<bool(const QUrl&)>;
    // launch: what opens a URL (the desktop's default program when empty); pagesRoot: as for
    // helpPage, by default where the installation puts the pages.
    explicit DesktopHelpOpener(Launcher launch = {}, QString pagesRoot = defaultPagesRoot());
    bool open(const QString& file, std::optional<int> context) override;

    static QString defaultPagesRoot();

private:
    Launcher launch_;
    QString pagesRoot_;
};

}  // namespace qv::gui
