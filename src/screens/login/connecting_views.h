#pragma once

#include "state/settings/theme_notifier.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class FadingLabel;
class ProgressLine;
class QLabel;
class QPushButton;
class QTimer;

// The login screen's full-screen view while the start-up connects by itself.
class FullScreenConnectingView : public QWidget
{
    Q_OBJECT
public:
    explicit FullScreenConnectingView(QWidget *parent = nullptr);
    // The connect step (0..4) and the channel field's text.
    void setProgress(int step, const QString &channel);

    QString stepText() const;
    // The step's share, (step + 1) / 5, and the share the bar draws at this moment.
    double progress() const;
    double shownProgress() const;
    QString channelText() const;

private:
    QLabel *m_title;
    ProgressLine *m_bar;
    FadingLabel *m_step;
    QLabel *m_channel;
};

// The bar and step text that take the main button's place while a connect from the form runs.
class InlineConnectProgress : public QWidget
{
    Q_OBJECT
public:
    explicit InlineConnectProgress(QWidget *parent = nullptr);
    void setStep(int step);
    QString stepText() const;
    double progress() const;

private:
    ProgressLine *m_bar;
    FadingLabel *m_step;
};

// What the chat screen shows while it waits for its channel; after 15 s it offers a retry and
// a disconnect.
class ChannelConnectingScreen : public QWidget
{
    Q_OBJECT
public:
    struct Timings
    {
        int slowAfterMs = 15000;
    };

    // name: the channel awaited ("Conectando..." when none).
    ChannelConnectingScreen(const ColorTheme &palette, const QString &name,
                            std::function<void()> retry, std::function<void()> disconnect,
                            Timings timings, QWidget *parent = nullptr);
    ChannelConnectingScreen(const ColorTheme &palette, const QString &name,
                            std::function<void()> retry, std::function<void()> disconnect,
                            QWidget *parent = nullptr);

    bool slow() const { return m_slow; }
    QString titleText() const;
    QString statusText() const;
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *disconnectButton() const { return m_disconnect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void becomeSlow();

    ColorTheme m_palette;
    bool m_slow = false;
    QLabel *m_title;
    QLabel *m_status;
    QWidget *m_buttons;
    QPushButton *m_retry;
    QPushButton *m_disconnect;
};
