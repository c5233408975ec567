#pragma once

#include <QObject>

// The formatting bar and the panels under the composer (emoji, GIF, gift): which are open and
// how they close each other. The emoji and GIF panels never show together; either may show
// with the gift panel, whose opening closes both. All closed at first.
class ComposerPanels : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool formattingBarOpen() const { return m_formatting; }
    bool emojiPanelOpen() const { return m_emoji; }
    bool gifPanelOpen() const { return m_gif; }
    bool giftPanelOpen() const { return m_gift; }
    bool anyOpen() const { return m_formatting || m_emoji || m_gif || m_gift; }

    void toggleFormattingBar();
    void setFormattingBarOpen(bool open);
    void toggleEmojiPanel();
    void toggleGifPanel();
    void closeEmojiPanel();
    void closeGifPanel();
    void openGiftPanel();
    void closeGiftPanel();
    // The back action: everything closes at once.
    void closeAll();

Q_SIGNALS:
    void changed();
    // The composer's field should take the focus shortly (after a toggle that opened
    // something, or the formatting bar's toggle).
    void focusWanted();

private:
    void apply(bool formatting, bool emoji, bool gif, bool gift);

    bool m_formatting = false;
    bool m_emoji = false;
    bool m_gif = false;
    bool m_gift = false;
};
