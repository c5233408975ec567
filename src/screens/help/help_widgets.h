#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace HelpWidgets {

// A dialog's header row: a round badge with the emoji, the title (and a subtitle when given),
// and a close button "Cerrar" at the right that closes the dialog.
QWidget *header(QDialog *dialog, const QString &badge, const QString &title,
                const QString &subtitle, QWidget *parent);
// A full-width button with rounded corners, filled with the accent or outlined.
QPushButton *wideButton(const QString &text, bool filled, QWidget *parent);
// A small wrapped note (11 pt).
QLabel *note(const QString &text, QWidget *parent);
// A rounded box tinted with the colour, holding an emoji and a wrapped text.
QWidget *infoBox(const QString &emoji, const QString &text, const QColor &tint, QWidget *parent);

} // namespace HelpWidgets
