#include "screens/composer/scheduled_list_dialog.h"

#include "state/composer/schedule_format.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ScheduledListDialog::ScheduledListDialog(const QList<ScheduledMessage> &messages,
                                         const ColorTheme &theme, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mensajes programados"));
    setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(windowTitle(), this);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    titleRow->addWidget(title);
    // The count badge is left out for an empty list, where the text in the middle already says so.
    if (!messages.isEmpty()) {
        auto *count = new QLabel(QString::number(messages.size()), this);
        count->setAccessibleName(QStringLiteral("%1 mensajes programados").arg(messages.size()));
        // The text on the badge is white, so the accent is adjusted until it contrasts with white,
        // not with the window colour used for the labels below.
        count->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius:"
                                            " 12px; padding: 4px 8px; font-size: 12px; }")
                                 .arg(UiTheme::css(UiTheme::readableOn(UiTheme::color(theme.accent),
                                                                       QColor(Qt::white)))));
        titleRow->addWidget(count);
    }
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    // The dialog is drawn on the system palette: the theme's colours made readable on it.
    const QColor back = palette().color(QPalette::Window);
    const QColor secondary = UiTheme::readableOn(UiTheme::color(theme.textSecondary), back);
    const QColor accent = UiTheme::readableOn(UiTheme::color(theme.accent), back);
    if (messages.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("No hay mensajes programados"), this);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumSize(320, 120);
        layout->addWidget(empty);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMinimumSize(380, 260);
        auto *host = new QWidget(scroll);
        auto *list = new QVBoxLayout(host);
        list->setSpacing(8);
        for (const ScheduledMessage &m : messages) {
            auto *card = new QFrame(host);
            card->setFrameShape(QFrame::StyledPanel);
            auto *h = new QHBoxLayout(card);
            auto *texts = new QVBoxLayout;
            // Gathers the card's texts as they are added, for cards(): the message, the date, then
            // the repetition lines if there are any.
            QStringList lines;
            // Adds one label to the card and records its text. A size of 0 keeps the default font
            // size and an invalid colour keeps the palette's, which is how the message line is
            // added. The lambda holds references to this pass's locals, so it must not be kept
            // beyond it.
            auto add = [&](const QString &text, const QColor &colour, int px) {
                auto *l = new QLabel(text, card);
                // Message text is shown literally, so markup inside it is not rendered.
                l->setTextFormat(Qt::PlainText);
                QFont f = l->font();
                if (px > 0)
                    f.setPixelSize(px);
                l->setFont(f);
                if (colour.isValid()) {
                    QPalette pal = l->palette();
                    pal.setColor(QPalette::WindowText, colour);
                    l->setPalette(pal);
                }
                texts->addWidget(l);
                lines.append(text);
                return l;
            };
            QLabel *message = add(m.message, QColor(), 0);
            message->setWordWrap(true);
            // Room for about two lines: with a line spacing of 17 the limit is 17 * 2 + 2 = 36
            // pixels. Longer messages are cut off in the card, but cards() still has their full
            // text.
            message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 2);
            add(QStringLiteral("Fecha: ") + ScheduleFormat::dateTime(m.scheduledTime), secondary,
                12);
            if (m.isRecurring) {
                add(QStringLiteral("Recurrente: ") +
                        ScheduleFormat::formatInterval(m.recurrenceInterval),
                    accent, 12);
                // Without a limit there is no repetitions line; with 2 done and a limit of 5 it
                // reads "Repeticiones: 2/5".
                if (m.maxRecurrences)
                    add(QStringLiteral("Repeticiones: %1/%2")
                            .arg(m.currentRecurrences)
                            .arg(*m.maxRecurrences),
                        secondary, 12);
            }
            h->addLayout(texts, 1);
            auto *remove = new QToolButton(card);
            remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
            remove->setToolTip(QStringLiteral("Eliminar"));
            remove->setAccessibleName(QStringLiteral("Eliminar mensaje programado"));
            remove->setAutoRaise(true);
            // The id is copied because the click comes after the constructor, when the loop's
            // reference to the message may no longer be valid.
            const QString id = m.id;
            connect(remove, &QToolButton::clicked, this,
                    [this, id] { Q_EMIT removeRequested(id); });
            h->addWidget(remove, 0, Qt::AlignVCenter);
            m_deletes.append(remove);
            m_cards.append(lines);
            list->addWidget(card);
        }
        // Takes up the spare height, so that a few cards stay at the top at their own size instead
        // of being stretched.
        list->addStretch(1);
        // Set after the host has its layout, as QScrollArea requires for the content to be
        // visible.
        scroll->setWidget(host);
        layout->addWidget(scroll);
    }

    auto *buttons = new QHBoxLayout;
    if (!messages.isEmpty()) {
        // Created for a non-empty list alone, so cancelAllButton() returns null when there are no
        // messages.
        m_cancelAll = new QPushButton(QStringLiteral("Cancelar todos"), this);
        m_cancelAll->setAccessibleName(QStringLiteral("Cancelar todos"));
        // The error colour is made readable on the button's background, which can differ from the
        // window's.
        m_cancelAll->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; }")
                .arg(UiTheme::css(UiTheme::readableOn(UiTheme::color(theme.error),
                                                      palette().color(QPalette::Button)))));
        connect(m_cancelAll, &QPushButton::clicked, this, &ScheduledListDialog::cancelAllRequested);
        buttons->addWidget(m_cancelAll);
    }
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    // Closing accepts the dialog but emits neither request.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}
