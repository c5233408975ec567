// The code highlighting module: GNU source-highlight (and Boost.Regex under it) behind one
// entry point. The app loads it for the first code block it lays out; it uses nothing of the
// app's code.
#include "state/messages/code_highlight.h"

#include <QHash>
#include <memory>
#include <srchilite/formatter.h>
#include <srchilite/formattermanager.h>
#include <srchilite/formatterparams.h>
#include <srchilite/langdefmanager.h>
#include <srchilite/langmap.h>
#include <srchilite/regexrulefactory.h>
#include <srchilite/sourcehighlighter.h>

namespace {

using CodeHighlight::kPlain;
using CodeHighlight::Run;

// Holds both lang.map and the language definition files it names.
const char *const kDataDir = "/usr/share/source-highlight";

struct Style
{
    quint32 colour;
    bool bold;
};

// source-highlight's element names in the Dracula roles: keywords cyan and bold, strings
// yellow, names and types yellow and bold, comments and preprocessor lines blue-grey.
const QHash<QString, Style> &styles()
{
    // The keys must match the element names used in the language definitions. An element not
    // listed here goes to the manager's default formatter and comes out in plain colour.
    static const QHash<QString, Style> map = {
        {QStringLiteral("keyword"), {0xFF8BE9FD, true}},
        {QStringLiteral("type"), {0xFFF1FA8C, true}},
        {QStringLiteral("classname"), {0xFFF1FA8C, true}},
        {QStringLiteral("usertype"), {0xFFF1FA8C, true}},
        {QStringLiteral("function"), {0xFFF1FA8C, true}},
        {QStringLiteral("label"), {0xFFF1FA8C, true}},
        {QStringLiteral("string"), {0xFFF1FA8C, false}},
        {QStringLiteral("regexp"), {0xFFF1FA8C, false}},
        {QStringLiteral("specialchar"), {0xFFF1FA8C, false}},
        {QStringLiteral("variable"), {0xFFF1FA8C, false}},
        {QStringLiteral("attribute"), {0xFFF1FA8C, false}},
        {QStringLiteral("url"), {0xFF8BE9FD, false}},
        {QStringLiteral("comment"), {0xFF6272A4, false}},
        {QStringLiteral("preproc"), {0xFF6272A4, false}},
        {QStringLiteral("todo"), {0xFF6272A4, true}},
    };
    return map;
}

// Appends the text of one element kind to the shared run list in that kind's style. All formatters
// of a call write to the same list, so the runs come out in source order.
class RunFormatter : public srchilite::Formatter
{
public:
    RunFormatter(QList<Run> *out, Style style)
        : m_out(out)
        , m_style(style)
    {}
    void format(const std::string &s, const srchilite::FormatterParams *) override
    {
        // An empty piece would otherwise leave an empty run.
        if (s.empty())
            return;
        const QString text = QString::fromStdString(s);
        // Neighbouring pieces of equal style are joined, even from different elements: a "type"
        // next to a "function" becomes one run, since both are yellow and bold.
        if (!m_out->isEmpty() && m_out->last().colour == m_style.colour &&
            m_out->last().bold == m_style.bold)
            m_out->last().text += text;
        else
            m_out->append({text, m_style.colour, m_style.bold});
    }

private:
    QList<Run> *m_out;
    Style m_style;
};

// Keeps the loaded language definitions for the life of the module, so each language is resolved
// once.
struct Engine
{
    // defs holds a pointer to factory, so factory must be declared first: it is then built before
    // defs and destroyed after it.
    srchilite::RegexRuleFactory factory;
    srchilite::LangDefManager defs{&factory};
    std::unique_ptr<srchilite::LangMap> langs;
    QHash<QString, srchilite::HighlightStatePtr> states; // null: unknown

    srchilite::HighlightStatePtr stateFor(const QString &language)
    {
        // A stored null is a hit as well, so an unknown language does not go back to the data
        // files on each call.
        auto it = states.constFind(language);
        if (it != states.constEnd())
            return *it;
        srchilite::HighlightStatePtr state;
        try {
            if (!langs)
                langs = std::make_unique<srchilite::LangMap>(kDataDir, "lang.map");
            // An empty name means lang.map has no entry for the language; state then stays null.
            const std::string file = langs->getMappedFileName(language.toStdString());
            if (!file.empty())
                state = defs.getHighlightState(kDataDir, file);
        } catch (...) {
            // A missing or broken definition file is treated like an unknown language, and the
            // null is remembered below.
            state.reset();
        }
        states.insert(language, state);
        return state;
    }
};

Engine &engine()
{
    // Built on the first call and shared by later ones.
    static Engine e;
    return e;
}

} // namespace

// False for a language source-highlight does not know, or a source it fails on.
extern "C" Q_DECL_EXPORT bool tertulix_highlight_code(const QString &language,
                                                      const QString &source, QList<Run> &out)
{
    srchilite::HighlightStatePtr state = engine().stateFor(language);
    if (!state)
        return false;
    QList<Run> *runs = &out;
    try {
        // The default formatter, used for text outside the listed elements. The manager shares
        // ownership of the formatters, so they need no delete here.
        srchilite::FormatterManager manager(
            srchilite::FormatterPtr(new RunFormatter(runs, {kPlain, false})));
        for (auto it = styles().constBegin(); it != styles().constEnd(); ++it)
            manager.addFormatter(it.key().toStdString(),
                                 srchilite::FormatterPtr(new RunFormatter(runs, *it)));
        // A new highlighter for each call: its state carries a multi-line comment from one line to
        // the next, but not into the next code block.
        srchilite::SourceHighlighter highlighter(state);
        // Only the addresses of the manager and the params are kept, so both have to live until
        // the loop ends.
        highlighter.setFormatterManager(&manager);
        srchilite::FormatterParams params;
        highlighter.setFormatterParams(&params);
        // Splitting takes the line feeds out, and the loop puts one back between lines. "a\n"
        // gives "a" and "", so the final line feed survives and the joined runs keep the source's
        // line structure.
        const QStringList lines = source.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            params.start = 0;
            highlighter.highlightParagraph(lines[i].toStdString());
            if (i + 1 < lines.size()) {
                // Line feeds are always plain: two "//" comment lines become a comment run, a
                // plain "\n" and another comment run, while after plain text the feed joins the
                // run before it.
                if (!runs->isEmpty() && runs->last().colour == kPlain && !runs->last().bold)
                    runs->last().text += u'\n';
                else
                    runs->append({QStringLiteral("\n"), kPlain, false});
            }
        }
    } catch (...) {
        // Exceptions stop here and do not cross the C entry point. out may already hold some runs,
        // which the caller must discard.
        return false;
    }
    return true;
}
