/*
 * Two modal dialogs for exporting a conversation: one chooses the format, the other takes the
 * encryption key. Neither writes a file; each emits its result as a signal and then accepts. Both
 * set WA_DeleteOnClose, so they must be created with new and not used after closing.
 */
#include "screens/people/export_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ConversationExport::Format;

ExportFormatDialog::ExportFormatDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("exportFormatDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Exportar conversación"));
    auto *v = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Exportar conversación"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    heading->setFont(hf);
    v->addWidget(heading);
    const struct
    {
        Format format;
        const char *label;
        const char *subtitle;
    } entries[] = {{Format::text, "Texto plano (.txt)", nullptr},
                   {Format::html, "HTML (.html)", nullptr},
                   {Format::encrypted, "Encriptado (.enc)", "Cifrado con AES-256"}};
    for (const auto &e : entries) {
        QString text = QString::fromUtf8(e.label);
        // Only the encrypted entry has a subtitle. It goes on a second line of the button, and the
        // accessible name leaves it out.
        if (e.subtitle)
            text += u'\n' + QString::fromUtf8(e.subtitle);
        auto *b = new QPushButton(text, this);
        b->setAccessibleName(QString::fromUtf8(e.label));
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; }"));
        // Copied because entries is a local array, gone by the time a button is clicked.
        const Format f = e.format;
        connect(b, &QPushButton::clicked, this, [this, f] { choose(f); });
        v->addWidget(b);
    }
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    v->addWidget(cancel, 0, Qt::AlignRight);
}

// Signals first and closes after, so directly connected listeners run while the dialog is still
// open.
void ExportFormatDialog::choose(Format format)
{
    Q_EMIT chosen(format);
    accept();
}

ExportKeyDialog::ExportKeyDialog(QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
    , m_confirm(new QPushButton(QStringLiteral("Exportar"), this))
{
    setObjectName(QStringLiteral("exportKeyDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Clave de cifrado"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Clave (mínimo 8 caracteres)"), this));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAccessibleName(QStringLiteral("Clave de cifrado"));
    v->addWidget(m_field);
    auto *note = new QLabel(QStringLiteral("Sin la clave no se podrá leer el archivo."), this);
    note->setWordWrap(true);
    v->addWidget(note);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    m_confirm->setAccessibleName(QStringLiteral("Exportar"));
    // Enter in the key field presses this button; while it is disabled, Enter does nothing.
    m_confirm->setDefault(true);
    row->addWidget(m_confirm);
    v->addLayout(row);
    // The raw text length decides, spaces included: seven letters leave the button disabled with a
    // tooltip saying why, eight enable it.
    auto update = [this] {
        const bool ok = m_field->text().size() >= 8;
        m_confirm->setEnabled(ok);
        m_confirm->setToolTip(ok ? QString()
                                 : QStringLiteral("La clave debe tener al menos 8 caracteres"));
    };
    connect(m_field, &QLineEdit::textChanged, this, update);
    // The field starts empty and has emitted no textChanged yet, so the first state is set by
    // hand.
    update();
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_field->text().size() < 8)
            return;
        // The key is copied out before the field is cleared. clear() also fires textChanged, so
        // update disables the button again, and keyGiven carries the copy.
        const QString key = m_field->text();
        m_field->clear();
        Q_EMIT keyGiven(key);
        accept();
    });
    m_field->setFocus();
}
