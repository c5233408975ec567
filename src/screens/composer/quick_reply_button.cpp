/*
 * Offers the stored phrases in a popup menu and emits the chosen one. The store's change signal
 * runs rebuild, which fills the menu from scratch, and the button hides while there are no
 * phrases.
 */
#include "screens/composer/quick_reply_button.h"

#include "screens/composer/composer_icons.h"
#include "state/composer/quick_reply_store.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QMenu>

namespace {

constexpr int kMaxLabelWidth = 320;

} // namespace

QuickReplyButton::QuickReplyButton(QuickReplyStore &store, QWidget *parent)
    : QToolButton(parent)
    , m_store(store)
    , m_menu(new QMenu(this))
{
    setToolTip(QStringLiteral("Respuestas rápidas"));
    setAccessibleName(QStringLiteral("Respuestas rápidas"));
    setAutoRaise(true);
    setIconSize(QSize(22, 22));
    setFocusPolicy(Qt::TabFocus);
    setPopupMode(QToolButton::InstantPopup);
    m_menu->setAccessibleName(QStringLiteral("Respuestas rápidas"));
    setMenu(m_menu);
    connect(&m_store, &StateNotifier::changed, this, &QuickReplyButton::rebuild);
    rebuild();
}

void QuickReplyButton::setTheme(const ColorTheme &theme)
{
    setIcon(ComposerIcons::icon(ComposerIcons::Glyph::quickReply,
                                UiTheme::color(theme.textSecondary), 22));
}

void QuickReplyButton::rebuild()
{
    // Clearing also deletes the old actions, which belong to the menu, and their connections with
    // them.
    m_menu->clear();
    const QStringList &phrases = m_store.value();
    const QFontMetrics fm(m_menu->font());
    for (const QString &phrase : phrases) {
        // One line per entry; the full phrase stays readable in the tooltip.
        const QString label =
            fm.elidedText(QString(phrase).replace(u'\n', u' '), Qt::ElideRight, kMaxLabelWidth);
        // A menu takes a single ampersand as a shortcut mark, so "A & B" is passed as "A && B".
        // Doubling comes after eliding so that the width is measured on the text as shown.
        QAction *action = m_menu->addAction(QString(label).replace(u'&', QStringLiteral("&&")));
        action->setToolTip(phrase);
        // Emits the captured full phrase with its line breaks, not the shortened label.
        connect(action, &QAction::triggered, this, [this, phrase] { Q_EMIT phraseChosen(phrase); });
    }
    m_menu->setToolTipsVisible(true);
    setVisible(!phrases.isEmpty());
}
