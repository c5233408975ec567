#pragma once

#include "state/economy/gifts.h"
#include "state/settings/theme_notifier.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <QWidget>

class GpWallet;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// One tile of the gift grid: the emoji, the name on one line and the price; drawn dimmed with
// a grey price when the balance does not reach it.
class GiftCell : public QAbstractButton
{
    Q_OBJECT
public:
    GiftCell(const Gift &gift, QWidget *parent = nullptr);
    const Gift &gift() const { return m_gift; }
    void setBalance(int balance);
    bool affordable() const { return m_gift.price <= m_balance; }
    void setTheme(const ColorTheme &theme);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Gift m_gift;
    int m_balance = 0;
    ColorTheme m_theme;
};

// The gift panel under the conversation: the balance, the recipient field and the first 16
// gifts. An affordable gift is reported with the trimmed recipient; any other tells what is
// missing. The close button reports the closing gift (id -1).
class GiftPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GiftPanel(GpWallet &wallet, QWidget *parent = nullptr);
    void setTheme(const ColorTheme &theme);
    void setRecipient(const QString &text);

    QLineEdit *recipientField() const { return m_recipient; }
    QToolButton *closeButton() const { return m_close; }
    QLabel *balanceBadge() const { return m_badge; }
    const QList<GiftCell *> &cells() const { return m_cells; }

Q_SIGNALS:
    void giftChosen(const Gift &gift, const QString &recipient);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshBalance();
    void fitHeight();
    void placeBalance();

    GpWallet &m_wallet;
    ColorTheme m_theme;
    QLabel *m_badge;
    QHBoxLayout *m_header;
    QHBoxLayout *m_recipientRow;
    QLineEdit *m_recipient;
    QToolButton *m_close;
    QList<GiftCell *> m_cells;
};

// "Enviar <name> a <recipient>": the cost and what will be left, fixed when it opens.
// "Enviar regalo" acts only when the balance covers the cost.
class GiftConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    GiftConfirmDialog(const Gift &gift, const QString &recipient, int remaining,
                      const ColorTheme &theme, QWidget *parent = nullptr);
    const Gift &gift() const { return m_gift; }
    QString recipient() const { return m_recipientText; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *remainingLabel() const { return m_remaining; }

private:
    Gift m_gift;
    QString m_recipientText;
    QPushButton *m_send;
    QPushButton *m_cancel;
    QLabel *m_remaining;
};
