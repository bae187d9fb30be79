/*
 * Finds the HTML page that stands for a help context and hands its URL to a launcher.
 * DesktopHelpOpener::open asks helpPage, which locates the pages' folder from the compiled file's
 * path, reads the project file there and tries candidate pages in turn. When no page is found, the
 * compiled file itself is launched. The project is read anew on each call, so nothing is cached
 * between them.
 */
#include "apps/gui/help_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace qv::gui {

namespace {

// What the help project tells: the default topic and, per help context, its page.
struct Project {
    QString defaultTopic;
    QHash<int, QString> pages;
};

// [OPTIONS] Default topic=page, [MAP] "#define NAME number", [ALIAS] "NAME=page". Names are
// compared without regard to case, as the help compiler does.
Project readProject(const QString& path) {
    Project project;
    QFile file(path);
    // A project that cannot be opened comes back empty, which leaves helpPage only index.html to
    // try.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return project;
    static const QRegularExpression define(QStringLiteral(R"(^#define\s+(\S+)\s+(\d+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString section;
    QHash<QString, int> numbers;
    QHash<QString, QString> aliases;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).toUpper();
        } else if (section == u"MAP") {
            const auto m = define.match(line);
            if (m.hasMatch()) numbers.insert(m.captured(1).toUpper(), m.captured(2).toInt());
        } else if (const auto eq = line.indexOf(u'='); eq > 0) {
            const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
            if (section == u"ALIAS") aliases.insert(key.toUpper(), value);
            if (section == u"OPTIONS" && key.compare(u"Default topic", Qt::CaseInsensitive) == 0)
                project.defaultTopic = value;
        }
    }
    // Joined only after the whole file is read, so [MAP] and [ALIAS] may come in either order.
    // "#define INTRO 3" with "intro=start.html" gives pages[3] = "start.html"; a name without an
    // alias gets no entry.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const auto page = aliases.constFind(it.key());
        if (page != aliases.cend()) project.pages.insert(it.value(), *page);
    }
    return project;
}

// A page of the folder, with its #fragment, when the file is there.
std::optional<QUrl> pageUrl(const QDir& folder, const QString& page) {
    if (page.isEmpty()) return std::nullopt;
    // Split first, since fromLocalFile would take the # as part of the file name: "a.html#top" is
    // looked up on disk as "a.html" and regains "top" below.
    const QString path = page.section(u'#', 0, 0), fragment = page.section(u'#', 1);
    const QFileInfo info(folder.filePath(path));
    if (!info.isFile()) return std::nullopt;
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (!fragment.isEmpty()) url.setFragment(fragment);
    return url;
}

}  // namespace

std::optional<QUrl> helpPage(const QString& file, std::optional<int> context,
                             const QString& pagesRoot) {
    const QFileInfo chm(file);
    const QDir root(QDir(chm.absolutePath()).filePath(pagesRoot));
    // The folder is named as the file is meant to be; the file found may differ in case.
    QDir folder(root.filePath(chm.completeBaseName()));
    if (!folder.exists()) folder.setPath(root.filePath(chm.completeBaseName().toUpper()));
    // Named after the folder actually chosen, so the upper-case fallback looks for an upper-case
    // project name too.
    const QString projectFile = folder.filePath(QFileInfo(folder.path()).fileName() + ".hhp");
    if (!folder.exists() || !QFileInfo(projectFile).isFile()) return std::nullopt;

    const Project project = readProject(projectFile);
    if (context) {
        // A context outside the map yields an empty page name, which pageUrl turns down, and the
        // search goes on to the default topic.
        if (auto url = pageUrl(folder, project.pages.value(*context))) return url;
    }
    if (auto url = pageUrl(folder, project.defaultTopic)) return url;
    return pageUrl(folder, QStringLiteral("index.html"));
}

DesktopHelpOpener::DesktopHelpOpener(Launcher launch, QString pagesRoot)
    : launch_(std::move(launch)), pagesRoot_(std::move(pagesRoot)) {
    // Calling an empty std::function would throw.
    if (!launch_) launch_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString DesktopHelpOpener::defaultPagesRoot() {
    return QStringLiteral(QV_HELP_PAGES_FROM_PROGRAM);
}

bool DesktopHelpOpener::open(const QString& file, std::optional<int> context) {
    if (const auto page = helpPage(file, context, pagesRoot_)) return launch_(*page);
    return launch_(QUrl::fromLocalFile(file));
}

}  // namespace qv::gui
