// The programs speak Spanish whatever the user's language: Qt's own texts (the file dialog,
// the buttons of the message boxes) come from Qt's Spanish translations.
#pragma once

class QCoreApplication;

namespace qv::gui {

// Installs Qt's Spanish translations into the application and makes Spanish the default
// locale of the widgets. False when the translations are not installed: Qt's texts then stay
// as Qt ships them, and the programs work all the same.
bool installSpanish(QCoreApplication& app);

}  // namespace qv::gui
