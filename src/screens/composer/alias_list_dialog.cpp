/*
 * Builds one row per alias, with its word, a preview of its template cut to two lines and a delete
 * button, in a scroll area above a close button. Everything is laid out once in the constructor
 * from the map it is handed, so the rows do not follow later changes to the aliases. Nothing is
 * deleted here: a click on a row's button closes the dialog and then passes the alias name on
 * through removeRequested().
 */
#include "screens/composer/alias_list_dialog.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowWidth = 404;

// At most two lines, the rest cut with an ellipsis.
QString twoLines(const QString &text, const QFont &font, int width)
{
    // Breaks by character and not by word: the first line is the longest start of the text that
    // fits, found by dropping one character at a time. If 40 of 70 characters fit, those 40 are
    // followed by a line break and the other 30, elided only if they are too wide. A text that
    // fits whole comes back unchanged.
    const QFontMetrics fm(font);
    QString rest = text;
    QString out;
    for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
        if (line == 1)
            return out + u'\n' + fm.elidedText(rest, Qt::ElideRight, width);
        int cut = int(rest.size());
        // Stops at one character, so the text still advances when the width is too small even for
        // that.
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > width)
            --cut;
        out = rest.left(cut);
        rest = rest.mid(cut);
    }
    return out;
}

} // namespace

AliasListDialog::AliasListDialog(const QMap<QString, QString> &aliases, const ColorTheme &theme,
                                 QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alias de comandos (/alias)"));
    setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    layout->addWidget(title);

    // Plain rows rather than list items, so a screen reader reaches each delete button.
    auto *scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Lista de alias"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(kRowWidth + 16);
    scroll->setMinimumHeight(240);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget(scroll);
    auto *rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        const QString name = it.key();
        auto *row = new QWidget(host);
        row->setAccessibleName(QStringLiteral("/%1: %2").arg(name, it.value()));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 6, 4, 6);
        h->setSpacing(10);
        auto *word = new QLabel(QStringLiteral("/") + name, row);
        QFont wf = word->font();
        wf.setWeight(QFont::Bold);
        word->setFont(wf);
        h->addWidget(word, 0, Qt::AlignVCenter);
        auto *templ = new QLabel(row);
        // A template holding something like "<b>" is shown as typed instead of being read as rich
        // text.
        templ->setTextFormat(Qt::PlainText);
        QFont f = templ->font();
        f.setPixelSize(13);
        templ->setFont(f);
        templ->setText(twoLines(it.value(), f, 250));
        templ->setToolTip(it.value());
        QPalette pal = templ->palette();
        pal.setColor(QPalette::WindowText, UiTheme::readableOn(UiTheme::color(theme.textSecondary),
                                                               palette().color(QPalette::Window)));
        templ->setPalette(pal);
        h->addWidget(templ, 1, Qt::AlignVCenter);
        auto *remove = new QToolButton(row);
        remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        remove->setIconSize(QSize(20, 20));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Eliminar"));
        remove->setAccessibleName(QStringLiteral("Eliminar /") + name);
        // The dialog closes before the signal goes out, so its receiver can show a notice or move
        // the focus without this window in front. The name is captured by value because the loop
        // variable is gone by the time of a click.
        connect(remove, &QToolButton::clicked, this, [this, name] {
            accept();
            Q_EMIT removeRequested(name);
        });
        h->addWidget(remove, 0, Qt::AlignVCenter);
        rows->addWidget(row);
        // Both lists grow together, so an index means the same row in each.
        m_rows.append(row->accessibleName());
        m_deletes.append(remove);
    }
    rows->addStretch(1);
    scroll->setWidget(host);
    layout->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}
