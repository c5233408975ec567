#pragma once

#include "state/settings/theme_notifier.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;

// "A-", the size label and "A+": the chat text size in four steps (0..3).
class ComposerFontSizeControl : public QWidget
{
    Q_OBJECT
public:
    explicit ComposerFontSizeControl(QWidget *parent = nullptr);

    void setIndex(int index);
    int index() const { return m_index; }
    // Narrow windows (under 600 px) get large touch boxes.
    void setNarrow(bool narrow);
    void setTheme(const ColorTheme &theme);

    QToolButton *smaller() const { return m_smaller; }
    QToolButton *larger() const { return m_larger; }
    QLabel *label() const { return m_label; }

    static QString labelFor(int index);    // "A-", "A", "A+", "A++"
    static QString sizeNameFor(int index); // "pequeña", "normal", "grande", "muy grande"

Q_SIGNALS:
    void indexRequested(int index);

private:
    void refresh();
    QToolButton *m_smaller;
    QLabel *m_label;
    QToolButton *m_larger;
    int m_index = 1;
    bool m_narrow = false;
    ColorTheme m_theme;
};

// The toolbar row above the composer's input: formatting, nick format, emoji, GIF, games (in
// channels) and the call menu, then the font size control. In simple mode only the font size
// control stays. It scrolls sideways when the composer is narrower than the row.
class ComposerToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit ComposerToolbar(QWidget *parent = nullptr);

    void setConversation(const QString &name);
    void setSimpleMode(bool on);
    void setCallsShown(bool on);
    void setFormattingBarOpen(bool open);
    void setTheme(const ColorTheme &theme);

    ComposerFontSizeControl *fontSize() const { return m_fontSize; }
    // Takes the letter size control back to the row's far end, after a narrow composer
    // lent it to the row under its text field.
    void dockFontSize();
    bool fontSizeDocked() const;
    QToolButton *formattingButton() const { return m_formatting; }
    QToolButton *gamesButton() const { return m_games; }
    QToolButton *nickFormatButton() const { return m_nickFormat; }
    QToolButton *emojiButton() const { return m_emoji; }
    QToolButton *gifButton() const { return m_gif; }
    QToolButton *callButton() const { return m_call; }
    QMenu *callMenu() const { return m_callMenu; }
    QList<QToolButton *> buttons() const;
    // A button whose panel or sheet is not there yet: disabled, the tooltip says why, the
    // accessible name stays.
    static void setUnavailable(QToolButton *button, const QString &why);

protected:
    // The mouse wheel moves the row sideways, so that its far end is in reach without keys.
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void formattingBarToggleRequested();
    void nickFormatRequested();
    void emojiPanelRequested();
    void gifPanelRequested();
    void gamesMenuRequested();
    // "video" or "voice".
    void callRequested(const QString &value);

private:
    void refresh();
    QToolButton *iconButton(const QString &tooltip);

    QScrollArea *m_scroll;
    QWidget *m_content;
    QHBoxLayout *m_row;
    QToolButton *m_formatting;
    QToolButton *m_nickFormat;
    QToolButton *m_emoji;
    QToolButton *m_gif;
    QToolButton *m_games;
    QToolButton *m_call;
    QMenu *m_callMenu;
    ComposerFontSizeControl *m_fontSize;
    QString m_conversation;
    bool m_simple = false;
    bool m_calls = true;
    bool m_formattingOpen = false;
    ColorTheme m_theme;
};
