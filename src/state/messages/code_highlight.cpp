/*
 * Turns a code block into coloured runs through a highlighter loaded on demand, and falls back to
 * one plain run when that fails. A cache keyed by language and source spares repeated work on
 * redraws; it has no lock, so highlight belongs on one thread.
 */
#include "state/messages/code_highlight.h"

#include "base/app_module.h"

#include <QCache>
#include <memory>

namespace CodeHighlight {

namespace {

using Highlight = bool (*)(const QString &, const QString &, QList<Run> &);

// Loaded for the first code block; without it code is shown in plain colour.
Highlight highlighter()
{
    // The signature must match tertulix_highlight_code exactly, as the cast checks nothing. A
    // failed load is remembered too, and is not tried again.
    static const auto f = reinterpret_cast<Highlight>(
        AppModule::entry(AppModule::paths(QStringLiteral("libtertulix-highlight.so")),
                         "tertulix_highlight_code", QStringLiteral("CodeHighlight")));
    return f;
}

QList<Run> plain(const QString &source)
{
    return {Run{source, kPlain, false}};
}

} // namespace

QList<Run> highlight(const QString &language, const QString &source)
{
    if (source.isEmpty())
        return {};
    const QString lang = language.trimmed().toLower();
    if (lang.isEmpty() || lang == u"plaintext" || lang == u"text" || lang.size() > 32)
        return plain(source);
    static QCache<QString, QList<Run>> cache(200);
    // The null character keeps the two parts apart: without it, "c" with "pp x" and "cpp" with "
    // x" would share a key.
    const QString key = lang + QChar(0) + source;
    if (const QList<Run> *hit = cache.object(key))
        return *hit;

    const Highlight f = highlighter();
    auto runs = std::make_unique<QList<Run>>();
    // Failures are not cached, and any runs written before one are thrown away with the list.
    if (!f || !f(lang, source, *runs))
        return plain(source);
    // Copied first because insert takes ownership and may delete or later evict the stored list.
    const QList<Run> result = *runs;
    cache.insert(key, runs.release());
    return result;
}

} // namespace CodeHighlight
