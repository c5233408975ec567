/*
 * Each operation works out all four open flags and hands them to apply, the one place that stores
 * them and signals a change, so which panel closes another is decided by the flags a caller passes
 * as false.
 */
#include "state/composer/composer_panels.h"

void ComposerPanels::apply(bool formatting, bool emoji, bool gif, bool gift)
{
    // An unchanged set ends here without a signal, so closing a closed panel is silent. Otherwise
    // all four flags are stored before changed() goes out, and a listener sees the new state
    // whole.
    if (formatting == m_formatting && emoji == m_emoji && gif == m_gif && gift == m_gift)
        return;
    m_formatting = formatting;
    m_emoji = emoji;
    m_gif = gif;
    m_gift = gift;
    Q_EMIT changed();
}

void ComposerPanels::toggleFormattingBar()
{
    apply(!m_formatting, m_emoji, m_gif, m_gift);
    Q_EMIT focusWanted();
}

void ComposerPanels::setFormattingBarOpen(bool open)
{
    apply(open, m_emoji, m_gif, m_gift);
}

void ComposerPanels::toggleEmojiPanel()
{
    const bool open = !m_emoji;
    apply(m_formatting, open, open ? false : m_gif, m_gift);
    // Closing by the button leaves the focus where it is.
    if (open)
        Q_EMIT focusWanted();
}

void ComposerPanels::toggleGifPanel()
{
    const bool open = !m_gif;
    apply(m_formatting, open ? false : m_emoji, open, m_gift);
    if (open)
        Q_EMIT focusWanted();
}

void ComposerPanels::closeEmojiPanel()
{
    apply(m_formatting, false, m_gif, m_gift);
}

void ComposerPanels::closeGifPanel()
{
    apply(m_formatting, m_emoji, false, m_gift);
}

void ComposerPanels::openGiftPanel()
{
    apply(m_formatting, false, false, true);
}

void ComposerPanels::closeGiftPanel()
{
    apply(m_formatting, m_emoji, m_gif, false);
}

void ComposerPanels::closeAll()
{
    apply(false, false, false, false);
}
