#pragma once

class QCoreApplication;

// Qt draws some texts of its own: the file picker, a text field's context menu, standard
// buttons. They follow the app's language only when Qt's Spanish catalogue is loaded.
namespace QtTexts {

// Loads Qt's Spanish texts for the app; false (and logged) when the catalogue is missing.
bool installSpanish(QCoreApplication &app);

} // namespace QtTexts
