#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// "🎨 Colores de tu nick": one colour per letter of the own nick. "Guardar" and "Quitar
// colores" store the letters on the style service; on success the dialog closes.
class LetterColoursEditor : public QDialog
{
    Q_OBJECT
public:
    // Stores the letters (none removes them); true when the service took them.
    using Save = std::function<QCoro::Task<bool>(QString nick, std::optional<QList<qint64>>)>;
    // Runs after a successful save with what was stored (empty when removed).
    using Saved = std::function<void(const QString &nick, const QList<qint64> &letters)>;

    LetterColoursEditor(const QString &nick, const QList<qint64> &held, Save save, Saved saved,
                        const QColor &accent, QWidget *parent = nullptr);

    const QList<QColor> &colours() const { return m_colours; }
    int selected() const { return m_selected; }
    QPushButton *letterButton(int index) const { return m_letterButtons.value(index); }
    QSlider *hueSlider() const { return m_hue; }
    QSlider *saturationSlider() const { return m_saturation; }
    QSlider *brightnessSlider() const { return m_brightness; }
    QLineEdit *hexField() const { return m_hex; }
    QPushButton *allButton() const { return m_all; }
    QPushButton *presetButton(int index) const { return m_presets.value(index); }
    QPushButton *gradientButton() const { return m_gradient; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }

private:
    void select(int index);
    void setSelectedColour(const QColor &c, bool rewriteHex = true);
    void setAll(const QList<QColor> &colours);
    void refresh(bool rewriteHex);
    void store(bool reset);
    void setSaving(bool saving);

    QString m_nick;
    Save m_saveFn;
    Saved m_saved;
    QColor m_accent;
    QList<QColor> m_colours;
    int m_selected = 0;
    QList<QPushButton *> m_letterButtons;
    QSlider *m_hue;
    QSlider *m_saturation;
    QSlider *m_brightness;
    QLineEdit *m_hex;
    QPushButton *m_all;
    QList<QPushButton *> m_presets;
    QPushButton *m_gradient;
    QPushButton *m_remove;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QLabel *m_error;
};
