#pragma once

#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QList>
#include <functional>

class QGridLayout;
class QLineEdit;
class QToolButton;

// "Seleccionar color": 22 fixed swatches; a click hands its colour over and closes.
class ColourPickerDialog : public QDialog
{
    Q_OBJECT
public:
    static const QList<quint32> &swatches();
    explicit ColourPickerDialog(std::function<void(quint32)> picked, QWidget *parent = nullptr);
    void pick(int index);

private:
    std::function<void(quint32)> m_picked;
};

// "Tema personalizado": the eight colours of a working copy of the current theme. "Guardar"
// hands the copy to the theme notifier as the custom theme; "Cancelar" keeps nothing.
class ThemeEditorDialog : public QDialog
{
    Q_OBJECT
public:
    // The row labels in their order.
    static QStringList labels();

    ThemeEditorDialog(ThemeNotifier &themes, QWidget *parent = nullptr);
    const ColorTheme &workingCopy() const { return m_copy; }
    QLineEdit *hexField(int row) const { return m_hex.value(row); }
    QToolButton *swatch(int row) const { return m_swatches.value(row); }
    // A colour for row 0..7, from the field or the picker.
    void setColour(int row, quint32 colour);
    void save();

    // Opens the picker for a row; tests replace it.
    std::function<void(int row)> openPicker;

private:
    void refresh();

    ThemeNotifier &m_themes;
    ColorTheme m_copy;
    QList<QLineEdit *> m_hex;
    QList<QToolButton *> m_swatches;
};
