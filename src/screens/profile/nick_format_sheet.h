#pragma once

#include "screens/chat/chat_colours.h"
#include "state/profile/nick_format.h"

#include <QColor>
#include <QDialog>
#include <functional>

class NotificationSettingsNotifier;
class QCheckBox;
class QLabel;
class QComboBox;
class QPushButton;
class QSlider;

// "Formato IRC": the own nick's colour (palette, "Auto" or a mix), letter colouring, bold and
// aura. Every control writes its setting at once.
class NickFormatSheet : public QDialog
{
    Q_OBJECT
public:
    NickFormatSheet(NotificationSettingsNotifier &settings, NickFormat::Publish publish,
                    const ChatColours &colours, QWidget *parent = nullptr);

    QPushButton *paletteButton(int index) const;
    QPushButton *autoButton() const { return m_auto; }
    QPushButton *useMixButton() const { return m_useMix; }
    QPushButton *defaultButton() const { return m_default; }
    QSlider *slider(QChar channel) const; // 'R', 'G' or 'B'
    QCheckBox *letterSwitch() const { return m_letters; }
    QCheckBox *boldSwitch() const { return m_bold; }
    QComboBox *auraList() const { return m_aura; }
    QPushButton *removeAuraButton() const { return m_removeAura; }
    QPushButton *auraPanelButton() const { return m_auraPanel; }
    QPushButton *letterEditorButton() const { return m_letterEditor; }
    // Enables "Elegir el color de cada letra de mi nick"; without an opener it stays disabled.
    void setLetterEditorOpener(std::function<void()> open);
    // The nick the preview shows ("TuNick" without one).
    void setOwnNick(const QString &nick);
    QLabel *preview() const { return m_preview; }
    QLabel *sliderValue(QChar channel) const; // 'R', 'G' or 'B'
    QLabel *mixCircle() const { return m_mixCircle; }
    // The aura panel in its own window, above the sheet.
    QDialog *openAuraPanel(const ChatColours &colours);

private:
    void useMix();
    // The preview, the selected swatch and the mix circle after a change.
    void refreshMarks();
    void showMix();

    NotificationSettingsNotifier &m_settings;
    NickFormat::Publish m_publish;
    QList<QPushButton *> m_palette;
    QPushButton *m_auto;
    QPushButton *m_useMix;
    QPushButton *m_default;
    QSlider *m_r;
    QSlider *m_g;
    QSlider *m_b;
    QCheckBox *m_letters;
    QCheckBox *m_bold;
    QComboBox *m_aura;
    QPushButton *m_removeAura;
    QPushButton *m_auraPanel;
    QPushButton *m_letterEditor = nullptr;
    std::function<void()> m_openLetters;
    QLabel *m_preview;
    QLabel *m_mixCircle;
    QList<QLabel *> m_sliderValues;
    QString m_ownNick;
    QColor m_primary;
};
