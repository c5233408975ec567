/*
 * Shows a translator status as a column of text lines with a close button. The lines are read
 * once, in the constructor, so a later change of status does not appear; shownLines() reads the
 * texts back from the labels.
 */
#include "screens/composer/translator_status_dialog.h"

#include "ui/theme.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TranslatorStatusDialog::TranslatorStatusDialog(const TranslatorStatus &status, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("translatorStatus"));
    setWindowTitle(QStringLiteral("AutoTraductor"));
    setAccessibleName(windowTitle());
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(4);
    auto *title = new QLabel(windowTitle(), this);
    title->setFont(UiTheme::fontPx(20, QFont::DemiBold));
    layout->addWidget(title);
    layout->addSpacing(8);
    using Kind = TranslatorStatus::Line::Kind;
    for (const TranslatorStatus::Line &line : status.lines()) {
        if (line.kind == Kind::gap) {
            // For a gap, the text holds the height in pixels: "12" adds 12. Text that is not a
            // number converts to 0 and adds nothing.
            layout->addSpacing(line.text.toInt());
            continue;
        }
        auto *label = new QLabel(line.text, this);
        // The shared name is how shownLines() finds these labels and leaves out the title.
        label->setObjectName(QStringLiteral("statusLine"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAccessibleName(line.text);
        if (line.kind == Kind::heading)
            label->setFont(UiTheme::fontPx(14, QFont::Bold));
        else if (line.kind == Kind::small)
            label->setFont(UiTheme::fontPx(12));
        layout->addWidget(label);
    }
    layout->addSpacing(12);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::AcceptRole);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Labels come back in the order they were created, which is that of the status lines; gaps have no
// label and so are missing.
QStringList TranslatorStatusDialog::shownLines() const
{
    QStringList out;
    for (const QLabel *l : findChildren<QLabel *>(QStringLiteral("statusLine")))
        out.append(l->text());
    return out;
}
