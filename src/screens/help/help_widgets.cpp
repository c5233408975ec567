/*
 * Builds the shared parts of the help dialogs: a title header with a close button, wide action
 * buttons, small notes and tinted info boxes. The functions return widgets owned by the given
 * parent, which the caller places in a layout and may adjust further. Theme colours are written
 * into the style sheets at creation, so a widget keeps the colours it was built with. Some callers
 * look up or cast the inner parts, so object names and layout types here matter outside too.
 */
#include "screens/help/help_widgets.h"

#include "ui/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace HelpWidgets {

// The dialog and the parent are separate because the header may sit in a nested widget, as in the
// error report's band, while its close button must still reject the dialog.
QWidget *header(QDialog *dialog, const QString &badge, const QString &title,
                const QString &subtitle, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto *circle = new QLabel(badge, row);
    // The fixed 40 px size goes with the 20 px radius in the style sheet: half the side makes a
    // full circle, so change both together.
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFont(UiTheme::fontPx(20));
    circle->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                       "stop:0 %1, stop:1 %2); border-radius: 20px;")
            .arg(UiTheme::css(UiTheme::primary()), UiTheme::css(UiTheme::secondary())));
    h->addWidget(circle, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, row);
    heading->setFont(UiTheme::fontPx(18, QFont::Bold));
    heading->setWordWrap(true);
    texts->addWidget(heading);
    // Without a subtitle no label is made, so the title does not carry an empty line below it.
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, row);
        sub->setFont(UiTheme::fontPx(13));
        sub->setWordWrap(true);
        sub->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(sub);
    }
    h->addLayout(texts, 1);
    auto *close = new QToolButton(row);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(QStringLiteral("✕"));
    close->setFont(UiTheme::fontPx(16));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    h->addWidget(close, 0, Qt::AlignTop);
    return row;
}

// The filled form is for main actions, the outlined one for secondary ones. Only the filled style
// has a rule for the disabled state, fading the accent to half; the error report's send button
// shows it while sending.
QPushButton *wideButton(const QString &text, bool filled, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // A default that suits plain texts; callers whose text starts with an emoji set their own name
    // afterwards.
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(48);
    b->setFont(UiTheme::fontPx(14, QFont::DemiBold));
    const QColor accent = UiTheme::primary();
    b->setStyleSheet(
        filled ? QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                " border-radius: 16px; padding: 0 16px; }"
                                " QPushButton:disabled { background: %3; }")
                     .arg(UiTheme::css(accent), UiTheme::css(UiTheme::contrastOn(accent)),
                          UiTheme::css(UiTheme::withAlpha(accent, 0.5)))
               : QStringLiteral("QPushButton { background: transparent; color: %1;"
                                " border: 1px solid %1; border-radius: 16px; padding: 0 16px; }")
                     .arg(UiTheme::css(UiTheme::readableOn(accent, UiTheme::surface()))));
    return b;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(UiTheme::fontPx(11));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The style sheet selects by object name, so the border and fill stay on the box and are not
// repeated around the labels inside.
QWidget *infoBox(const QString &emoji, const QString &text, const QColor &tint, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("helpInfoBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#helpInfoBox { background: %1; border: 1px solid %2;"
                                      " border-radius: 12px; }")
                           .arg(UiTheme::css(UiTheme::withAlpha(tint, 0.10)),
                                UiTheme::css(UiTheme::withAlpha(tint, 0.40))));
    // ErrorReportDialog casts this layout to QHBoxLayout to add its own column, so the type must
    // not change alone.
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(10);
    if (!emoji.isEmpty()) {
        auto *icon = new QLabel(emoji, box);
        icon->setFont(UiTheme::fontPx(16));
        h->addWidget(icon, 0, Qt::AlignTop);
    }
    auto *label = new QLabel(text, box);
    // The label is created even for an empty text, because callers find it by this name to hide it
    // or to fill it later.
    label->setObjectName(QStringLiteral("infoText"));
    label->setWordWrap(true);
    label->setFont(UiTheme::fontPx(13));
    h->addWidget(label, 1);
    return box;
}

} // namespace HelpWidgets
