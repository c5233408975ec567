/*
 * Builds the page that lists stored phrases and the small dialog that adds one. Both write to the
 * same QuickReplyStore and keep no list of their own: an add or a removal goes to the store, whose
 * changed signal makes the page throw away its rows and build them again. Row positions therefore
 * stand for store positions, which the remove buttons depend on. The store is held by reference
 * and must outlive the page and the dialog.
 */
#include "screens/composer/quick_reply_settings_page.h"

#include "screens/composer/composer_icons.h"
#include "state/composer/quick_reply_store.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The clicked handler holds a reference to the store, not a copy, so the store must still exist
// whenever "Añadir" is pressed.
NewQuickReplyDialog::NewQuickReplyDialog(QuickReplyStore &store, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nueva respuesta rápida"));
    setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Ej: ¡Hola!"));
    m_field->setAccessibleName(QStringLiteral("Frase"));
    m_field->setMinimumWidth(280);
    layout->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    m_add = new QPushButton(QStringLiteral("Añadir"), this);
    m_add->setAccessibleName(QStringLiteral("Añadir"));
    // As the default button, it also answers Enter typed in the field.
    m_add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this, &store] {
        // Trimming serves the blank test alone: "   " leaves the dialog open, while " hola " is
        // handed to the store with its spaces.
        if (m_field->text().trimmed().isEmpty())
            return;
        store.add(m_field->text());
        accept();
    });
}

// The theme is copied because rebuild() needs its error colour long after the constructor has
// returned.
QuickReplySettingsPage::QuickReplySettingsPage(QuickReplyStore &store, const ColorTheme &theme,
                                               QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_theme(theme)
{
    setAccessibleName(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto *intro = new QLabel(QStringLiteral("Frases que puedes insertar con un clic junto al campo "
                                            "de mensaje"),
                             this);
    QFont f = intro->font();
    f.setPixelSize(14);
    intro->setFont(f);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // The rows get a host of their own, so rebuild() can empty m_rows without touching the intro
    // or the add row.
    auto *rowsHost = new QWidget(this);
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(4);
    layout->addWidget(rowsHost);

    auto *addRow = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Nueva frase..."));
    m_field->setAccessibleName(QStringLiteral("Nueva frase"));
    m_add = new QToolButton(this);
    m_add->setIcon(
        ComposerIcons::icon(ComposerIcons::Glyph::addCircle, UiTheme::color(theme.primary), 22));
    m_add->setIconSize(QSize(22, 22));
    m_add->setAutoRaise(true);
    m_add->setToolTip(QStringLiteral("Añadir"));
    m_add->setAccessibleName(QStringLiteral("Añadir"));
    addRow->addWidget(m_field, 1);
    addRow->addWidget(m_add);
    layout->addLayout(addRow);
    layout->addStretch(1);

    // Enter adds what was typed and leaves it in the field.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_field->text().trimmed().isEmpty())
            m_store.add(m_field->text());
    });
    connect(m_add, &QToolButton::clicked, this, [this] {
        auto *dialog = new NewQuickReplyDialog(m_store, this);
        // open() returns at once, so the dialog has to live on the heap and delete itself when it
        // closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    // The signal covers later changes; the direct call below fills the page the first time.
    connect(&m_store, &StateNotifier::changed, this, &QuickReplySettingsPage::rebuild);
    rebuild();
}

const QString &QuickReplySettingsPage::title()
{
    static const QString t = QStringLiteral("Respuestas rápidas");
    return t;
}

// Looks up the buttons in the live rows instead of keeping a list that rebuild() would leave
// dangling. With no phrases the sole row is a label without a button, so the result is empty.
QList<QToolButton *> QuickReplySettingsPage::removeButtons() const
{
    QList<QToolButton *> out;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget()) {
            if (auto *b = row->findChild<QToolButton *>())
                out.append(b);
        }
    }
    return out;
}

void QuickReplySettingsPage::rebuild()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // The clicked remove button may be inside: off the page now, deleted once it returns.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() passes ownership of the item to the caller, and deleting the item does not
        // delete its widget, hence the separate deleteLater() above.
        delete item;
    }
    const QStringList &phrases = m_store.value();
    if (phrases.isEmpty()) {
        // Created without a parent, like the rows below: adding it to m_rows hands it to the host
        // widget.
        auto *empty = new QLabel(QStringLiteral("Añade frases para usar como plantillas"));
        QFont f = empty->font();
        f.setItalic(true);
        empty->setFont(f);
        m_rows->addWidget(empty);
        return;
    }
    for (int i = 0; i < phrases.size(); ++i) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(phrases.at(i), row);
        label->setWordWrap(true);
        // Phrases are typed by the user, so "<b>hola</b>" must appear as written rather than as
        // bold text.
        label->setTextFormat(Qt::PlainText);
        h->addWidget(label, 1);
        auto *remove = new QToolButton(row);
        remove->setIcon(ComposerIcons::icon(ComposerIcons::Glyph::removeCircle,
                                            UiTheme::color(m_theme.error), 20));
        remove->setIconSize(QSize(20, 20));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Quitar"));
        remove->setAccessibleName(QStringLiteral("Quitar «%1»").arg(phrases.at(i)));
        // The index is captured by value and holds until the next rebuild. With phrases A, B, C,
        // removing 0 moves B to 0; without fresh rows B's old button would still say 1 and remove
        // C.
        connect(remove, &QToolButton::clicked, this, [this, i] { m_store.removeAt(i); });
        h->addWidget(remove);
        m_rows->addWidget(row);
    }
}
