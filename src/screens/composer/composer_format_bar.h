#pragma once

#include "state/composer/composer_state.h"
#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QWidget>

class QToolButton;

// The row of IRC formatting buttons above the composer field: bold, italic, underline,
// strikethrough, colour, reverse, monospace and clear. An armed code is drawn on the accent
// colour; the buttons only arm codes, the text typed is not changed.
class ComposerFormatBar : public QWidget
{
    Q_OBJECT
public:
    explicit ComposerFormatBar(QWidget *parent = nullptr);

    void setState(const ComposerFormatting &formatting, const ColorTheme &theme);
    // The button of a code (0x02, 0x1D, 0x1F, 0x1E, 0x03, 0x16, 0x11; 0x0F for clear).
    QToolButton *button(char16_t code) const;

Q_SIGNALS:
    void toggleRequested(char16_t code);
    void colorRequested();
    void clearRequested();

private:
    QList<std::pair<char16_t, QToolButton *>> m_buttons;
};

// The colour dialog: the sixteen IRC colours in four columns, "Cancelar" and "Sin color".
class ComposerColorDialog : public QDialog
{
    Q_OBJECT
public:
    ComposerColorDialog(const ColorTheme &theme, QWidget *parent = nullptr);

    QToolButton *swatch(int number) const;

Q_SIGNALS:
    // Two digits, "00".."15".
    void colorChosen(const QString &code);
    void noColorChosen();

private:
    QList<QToolButton *> m_swatches;
};
