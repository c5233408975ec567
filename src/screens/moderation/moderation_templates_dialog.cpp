/*
 * Shows the channel's moderation templates as a scrolling list of clickable rows and hands the
 * chosen text on through a signal. The list is read once, in the constructor, so a dialog left
 * open does not follow later changes.
 */
#include "screens/moderation/moderation_templates_dialog.h"

#include "screens/settings/settings_widgets.h"
#include "ui/theme.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ModerationTemplatesDialog::ModerationTemplatesDialog(const QString &channel, QWidget *parent)
    : QDialog(parent)
{
    const QString title = QStringLiteral("Plantillas de moderación");
    setObjectName(QStringLiteral("moderationTemplates"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    resize(520, 480);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setFont(UiTheme::fontPx(16, QFont::Bold));
    column->addWidget(heading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAccessibleName(QStringLiteral("Lista de plantillas"));
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const ModerationTemplate &t : ModerationTemplates::forChannel(channel)) {
        auto *row = new SettingsNavRow(QStringLiteral("📣"), t.title, t.text, list);
        connect(row, &QPushButton::clicked, this, [this, text = t.text] {
            // The dialog closes before the signal goes out, so a receiver can open another window
            // without this modal one in front. The text is captured by copy, since "t" does not
            // outlive the loop.
            accept();
            Q_EMIT chosen(text);
        });
        rows->addWidget(row);
        m_rows.append(row);
    }
    // Takes up the spare height, so that a short list stays at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto *buttons = new QDialogButtonBox(this);
    m_close = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}
