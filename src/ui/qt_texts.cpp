/*
 * Loads Qt's own Spanish catalogue from the Qt translations folder and installs it on the
 * application, which is the translator's parent.
 */
#include "ui/qt_texts.h"

#include "base/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTexts {

bool installSpanish(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder) ||
        !app.installTranslator(translator)) {
        TLOG(QStringLiteral("⚠️ [Main] Sin los textos de Qt en español en %1").arg(folder));
        // Loading or installing can fail; either way the unused translator is freed now, not when
        // the app ends.
        delete translator;
        return false;
    }
    return true;
}

} // namespace QtTexts
