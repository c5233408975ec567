/*
 * Builds three small modal dialogs that each collect one answer about a contact and report it
 * through a signal, storing nothing themselves. The constructors set delete-on-close and start
 * from the layout returned by openWithHeading; the prompt and the note also share buttonRow. The
 * answer is emitted before accept(), because accepting closes the dialog and so leads to its
 * deletion. Callers must therefore create these dialogs with new and drop the pointer once they
 * close.
 */
#include "screens/people/contact_dialogs.h"

#include "ui/drawn_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wires the cancel button only; the caller connects the confirm button, whose text must already be
// set because it becomes the accessible name. As the default button, confirm also answers Enter.
QHBoxLayout *buttonRow(QDialog *d, QPushButton *confirm)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), d);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    row->addWidget(cancel);
    confirm->setAccessibleName(confirm->text());
    confirm->setDefault(true);
    row->addWidget(confirm);
    return row;
}

// Makes the dialog modal and titled, with the title as its bold heading; returns its layout.
QVBoxLayout *openWithHeading(QDialog *d, const QString &title)
{
    d->setWindowTitle(title);
    d->setModal(true);
    auto *v = new QVBoxLayout(d);
    auto *heading = new QLabel(title, d);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    heading->setFont(hf);
    v->addWidget(heading);
    return v;
}

QIcon checkIcon(const QColor &colour)
{
    return drawnIcon(18, [colour](QIcon &into, qreal dpr) {
        // The pixmap is sized in device pixels but drawn on an 18 by 18 logical grid: at a ratio
        // of 2 it holds 36 by 36 pixels.
        QPixmap pm(QSize(18, 18) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(3.5, 9.5), QPointF(7.5, 13.5), QPointF(14.5, 5)});
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        into.addPixmap(pm);
    });
}

} // namespace

ContactPromptDialog::ContactPromptDialog(const QString &title, const QString &label,
                                         const QString &confirm, bool keepOpenWhenBlank,
                                         QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
    , m_confirm(new QPushButton(confirm, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *v = openWithHeading(this, title);
    auto *caption = new QLabel(label, this);
    caption->setBuddy(m_field);
    v->addWidget(caption);
    m_field->setAccessibleName(label);
    v->addWidget(m_field);
    v->addLayout(buttonRow(this, m_confirm));
    connect(m_confirm, &QPushButton::clicked, this, [this, keepOpenWhenBlank] {
        const QString text = m_field->text().trimmed();
        // Blank text has two outcomes: with keepOpenWhenBlank the dialog stays open, otherwise it
        // closes without emitting confirmed. Receivers never get a blank string.
        if (text.isEmpty() && keepOpenWhenBlank)
            return;
        if (!text.isEmpty())
            Q_EMIT confirmed(text);
        accept();
    });
    m_field->setFocus();
    resize(360, sizeHint().height());
}

ContactNoteDialog::ContactNoteDialog(const QString &nick, const QString &note, QWidget *parent)
    : QDialog(parent)
    , m_field(new QPlainTextEdit(note, this))
    , m_confirm(new QPushButton(QStringLiteral("Guardar"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("Nota sobre ") + nick;
    QVBoxLayout *v = openWithHeading(this, title);
    m_field->setPlaceholderText(QStringLiteral("Solo tú ves esta nota…"));
    m_field->setAccessibleName(QStringLiteral("Nota privada"));
    m_field->setTabChangesFocus(true);
    const QFontMetrics fm(m_field->font());
    // Room for four lines plus 16 pixels: a line spacing of 18 gives 88. This bounds the view, not
    // the length of the note.
    m_field->setFixedHeight(fm.lineSpacing() * 4 + 16);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid palette(mid); "
                                          "border-radius: 4px; }"));
    v->addWidget(m_field);
    v->addLayout(buttonRow(this, m_confirm));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // The text goes out untrimmed and even when blank, so emptying the field and saving
        // reaches the receiver.
        Q_EMIT saved(m_field->toPlainText());
        accept();
    });
    m_field->setFocus();
    m_field->moveCursor(QTextCursor::End);
    resize(380, sizeHint().height());
}

ContactGroupDialog::ContactGroupDialog(const QString &nick, const QStringList &groups,
                                       const std::optional<QString> &current, QWidget *parent)
    : QDialog(parent)
    , m_groups(groups)
{
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("Grupo de ") + nick;
    QVBoxLayout *v = openWithHeading(this, title);
    auto *list = new QListWidget(this);
    list->setObjectName(QStringLiteral("groupChoices"));
    list->setAccessibleName(QStringLiteral("Grupos"));
    list->setFixedWidth(300);
    const QIcon check = checkIcon(palette().color(QPalette::Highlight));
    list->addItem(QStringLiteral("(sin grupo)"));
    for (const QString &g : groups) {
        auto *item = new QListWidgetItem(g, list);
        // Without a current group no row is marked, not even "(sin grupo)".
        if (current && *current == g)
            item->setIcon(check);
    }
    connect(list, &QListWidget::itemActivated, this,
            [this, list](QListWidgetItem *item) { choose(list->row(item)); });
    connect(list, &QListWidget::itemClicked, this,
            [this, list](QListWidgetItem *item) { choose(list->row(item)); });
    v->addWidget(list);
    list->setFocus();
}

void ContactGroupDialog::choose(int row)
{
    // Row 0 is the extra "(sin grupo)" entry, so a row equal to the group count is still valid.
    // With two groups, row 2 gives m_groups.at(1) and row 3 is ignored.
    if (row < 0 || row > m_groups.size())
        return;
    Q_EMIT chosen(row == 0 ? std::nullopt : std::optional<QString>(m_groups.at(row - 1)));
    accept();
}
