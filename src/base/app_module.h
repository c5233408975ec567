#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

// The app's own lazily loaded modules (libtertulix-<name>.so): code over large libraries that
// only some runs need, mapped when first used rather than at start.
namespace AppModule {

// Where a module or helper program is looked for, in order: beside the executable, in the
// installed library folder, then in the build tree's module folder (for tests). Absolute paths
// only: never the working folder or a library path from the environment.
QStringList paths(const QString &fileName);

// The entry point of the first of `paths` that loads and has it; null (logged under `tag`)
// when none does. The module stays loaded for the rest of the run.
QFunctionPointer entry(const QStringList &paths, const char *entryPoint, const QString &tag);

} // namespace AppModule
