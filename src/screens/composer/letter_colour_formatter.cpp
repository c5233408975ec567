/*
 * Turns the colour runs of a whole text into format ranges on the layouts of its blocks. The work
 * happens in reapply: it joins the blocks and any pre-edit text into one string, asks the
 * controller for the runs and cuts them back at the block borders. It runs when the document's
 * contents change, when a different palette is set and when called directly. installOwnColours
 * connects a field to the preference and the own nick, computing the palette anew when either
 * changes.
 */
#include "screens/composer/letter_colour_formatter.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/settings/notification_settings.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Marks the ranges laid here, so that the input method's own ones can be told apart.
constexpr int kOwnRange = QTextFormat::UserProperty + 0x4c43;

// Offsets count line feeds and pre-edit text, so they can differ from the block's position in the
// document. Blocks "ab" and "cd" start at 0 and 3; with two pre-edit characters in the first, the
// second starts at 5.
struct Piece
{
    QTextBlock block;
    int offset = 0; // where the block starts in the drawn text
    int length = 0; // its drawn length, pre-edit included
    bool composing = false;
};

} // namespace

LetterColourFormatter::LetterColourFormatter(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    if (document)
        connect(document, &QTextDocument::contentsChange, this, [this] { reapply(); });
}

void LetterColourFormatter::setPalette(std::optional<QList<QColor>> palette)
{
    // An unchanged palette skips a pass over the whole document.
    if (palette == m_controller.palette())
        return;
    m_controller.setPalette(std::move(palette));
    reapply();
}

void LetterColourFormatter::reapply()
{
    // The document may be destroyed before the formatter, which leaves the pointer null. The flag
    // turns a nested call into a no-op while formats are being laid, and the guard resets it on
    // leaving.
    if (!m_document || m_applying)
        return;
    QScopedValueRollback<bool> guard(m_applying, true);

    // The text as drawn: the blocks joined by line feeds (as the field's text reads), each with
    // the pre-edit text where the input method shows it.
    QString shown;
    ComposingRegion composing;
    QList<Piece> pieces;
    for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next()) {
        if (b != m_document->begin())
            shown += u'\n';
        QString text = b.text();
        const QTextLayout *layout = b.layout();
        Piece piece{b, int(shown.size()), 0, false};
        if (layout && !layout->preeditAreaText().isEmpty()) {
            // QString pads with spaces when inserting beyond its end, which would shift all later
            // offsets, so the position is kept within the block's text.
            const int at = std::clamp(layout->preeditAreaPosition(), 0, int(text.size()));
            const QString preedit = layout->preeditAreaText();
            text.insert(at, preedit);
            // With the block at offset 3, text "cd" and pre-edit "xy" at 1, the drawn text is
            // "cxyd" and the region runs from 4 to 6.
            composing = {piece.offset + at, piece.offset + at + int(preedit.size())};
            piece.composing = true;
        }
        piece.length = int(text.size());
        pieces.append(piece);
        shown += text;
    }

    const QList<LetterColourRun> runs = m_controller.runs(shown, composing);
    qsizetype next = 0;
    for (const Piece &piece : pieces) {
        QTextLayout *layout = piece.block.layout();
        if (!layout)
            continue;
        QList<QTextLayout::FormatRange> formats;
        // Drops the runs that end before this block; next only moves forward, which relies on runs
        // being in ascending order. A run reaching into the next block is kept for it: a run from
        // 1 to 5 over "ab" and "cd" colours position 1 of the first block and both letters of the
        // second.
        while (next < runs.size() && runs[next].start + runs[next].length <= piece.offset)
            ++next;
        for (qsizetype i = next; i < runs.size() && runs[i].start < piece.offset + piece.length;
             ++i) {
            const LetterColourRun &run = runs[i];
            const int start = std::max(run.start, piece.offset);
            const int end = std::min(run.start + run.length, piece.offset + piece.length);
            if (end <= start)
                continue;
            QTextLayout::FormatRange r;
            r.start = start - piece.offset;
            r.length = end - start;
            r.format.setForeground(run.colour);
            if (run.underlined) {
                r.format.setFontUnderline(true);
                r.format.setUnderlineColor(run.colour);
            }
            r.format.setProperty(kOwnRange, true);
            formats.append(r);
        }
        // The input method's formats of its pre-edit text come last, so what it asks for wins.
        if (piece.composing) {
            // Ranges from an earlier pass carry the mark and are left out; otherwise they would
            // pile up with each pass.
            for (const QTextLayout::FormatRange &f : layout->formats()) {
                if (!f.format.hasProperty(kOwnRange))
                    formats.append(f);
            }
        }
        // Only blocks whose formats really changed are marked for a new layout and repaint.
        if (formats != layout->formats()) {
            layout->setFormats(formats);
            m_document->markContentsDirty(piece.block.position(), piece.block.length());
        }
    }
}

LetterColourFormatter *LetterColourFormatter::installOwnColours(QPlainTextEdit *field,
                                                                AppState &state)
{
    // The field owns the formatter, so both go together; the preferences and the IRC service are
    // held by reference and must outlive it.
    auto *formatter = new LetterColourFormatter(field->document(), field);
    PreferenceStore &prefs = state.preferences();
    IRCService &irc = state.irc();
    const QString key = QLatin1String(NotificationSettings::kNickLetterColorsKey);
    // The same option and nick the message list reads for the own messages' colours.
    auto update = [formatter, &prefs, &irc, key] {
        formatter->setPalette(
            LetterColouredInputController::paletteFor(prefs.getBool(key, false), irc.nick()));
    };
    QObject::connect(&prefs, &PreferenceStore::changed, formatter,
                     [update, key](const QString &changed) {
                         if (changed == key)
                             update();
                     });
    irc.ownNickListeners.add(formatter, [update](const QString &) { update(); });
    // The listeners react only to changes, so the current state has to be applied once here.
    update();
    return formatter;
}
