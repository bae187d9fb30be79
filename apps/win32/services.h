// What the Win32 window talks to outside itself: the dialogs, the help viewer and the host
// check. Tests put scripted ones in their place.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qv::win32 {

// Texts and paths are UTF-8.
struct FileRequest {
    std::string title;          // "Archivo XML"
    std::string filterName;     // what the filter is called in the dialog's list
    std::string pattern;        // "*.xml"
    std::string defaultSuffix;  // "xml"
    std::string startDir;       // empty: the dialog's own choice
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // nullopt when the user cancels.
    virtual std::optional<std::string> openFile(HWND owner, const FileRequest& request) = 0;
    // A message with one button; details, when not empty, is shown apart from the text.
    virtual void message(HWND owner, const std::string& caption, const std::string& text,
                         const std::string& details) = 0;
    virtual void error(HWND owner, const std::string& caption, const std::string& text) = 0;
    // The message of a completed import, with a second button, pageButton, that offers to open
    // the timetable's page. True when the user chose it.
    virtual bool messageOfferingPage(HWND owner, const std::string& caption, const std::string& text,
                                     const std::string& details, const std::string& pageButton) {
        (void)pageButton;
        message(owner, caption, text, details);
        return false;
    }
};

// GetOpenFileNameW, message boxes, and a box of its own for a message with a report (one
// that fits the report).
class DialogPrompter : public Prompter {
public:
    std::optional<std::string> openFile(HWND owner, const FileRequest& request) override;
    void message(HWND owner, const std::string& caption, const std::string& text,
                 const std::string& details) override;
    void error(HWND owner, const std::string& caption, const std::string& text) override;
    bool messageOfferingPage(HWND owner, const std::string& caption, const std::string& text,
                             const std::string& details, const std::string& pageButton) override;
};

enum class HelpShown { Yes, NoViewer, Refused };

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // context: the help context; nullopt for the contents. Refused: the viewer is there but
    // could not show the file.
    virtual HelpShown open(HWND owner, const std::string& file, std::optional<int> context) = 0;
};

// HTML Help shows nothing of a help file on a network share or a mapped network drive (it
// refuses the intranet zone unless the machine's policy allows it): such a file is shown from a
// copy of its own in `temporaryFolder`, made again each time it is opened, so that a newer help
// file on the share is the one shown. The file to give the viewer: the copy, or the file itself
// when it is not `remote` or no copy can be made.
std::wstring viewableHelpFile(const std::wstring& file, bool remote, const std::wstring& temporaryFolder);
// Whether the file lies on another machine: a UNC path or a drive that the system says is remote.
bool onNetwork(const std::wstring& file);

// HTML Help (hhctrl.ocx), loaded when first needed.
class HtmlHelpViewer : public HelpViewer {
public:
    ~HtmlHelpViewer() override;
    HelpShown open(HWND owner, const std::string& file, std::optional<int> context) override;

private:
    HMODULE library_ = nullptr;
    void* htmlHelp_ = nullptr;
    bool tried_ = false;
};

}  // namespace qv::win32
