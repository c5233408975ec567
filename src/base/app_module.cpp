/*
 * Looks for a loadable module in a short list of places and returns the address of one function in
 * it, logging the outcome.
 */
#include "base/app_module.h"

#include "base/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace AppModule {

QStringList paths(const QString &fileName)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList found{dir + u'/' + fileName, dir + QStringLiteral("/../lib/tertulix/") + fileName};
#ifdef TERTULIX_MODULE_DIR
    const QString built = QStringLiteral(TERTULIX_MODULE_DIR "/") + fileName;
    // The build folder may be the executable's own, already listed first.
    if (!found.contains(built))
        found.append(built);
#endif
    return found;
}

QFunctionPointer entry(const QStringList &paths, const char *entryPoint, const QString &tag)
{
    for (const QString &path : paths) {
        // A bare name would set off the system loader's own search, so only absolute paths to
        // existing files are tried.
        if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        // Every symbol bound now: a module that does not fit this build fails here.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        // resolve() loads the library on demand, and the module stays loaded after `library` is
        // destroyed, which keeps the returned pointer valid.
        if (QFunctionPointer f = library.resolve(entryPoint)) {
            TLOG(QStringLiteral("🧩 [%1] Módulo cargado: %2").arg(tag, path));
            return f;
        }
        TLOG(QStringLiteral("❌ [%1] Módulo no válido (%2): %3")
                 .arg(tag, path, library.errorString()));
    }
    TLOG(QStringLiteral("❌ [%1] Sin módulo (buscado en %2)")
             .arg(tag, paths.join(QStringLiteral(", "))));
    return nullptr;
}

} // namespace AppModule
