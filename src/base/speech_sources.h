#pragma once

#include <QObject>
#include <QString>
#include <optional>

// Speech output as the app core sees it. Values follow the usual mobile scale: rate 0.5 is the
// normal pace, pitch 1.0 the normal voice, volume 0..1.
class SpeechOutput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setLanguage(const QString &bcp47) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setPitch(double pitch) = 0;
    virtual void say(const QString &text) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void finished();
    void failed(const QString &error);
};

// Speech recognition as the app core sees it.
class SpeechInput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Prepares the recogniser; whether it can be used at all.
    virtual bool start() = 0;
    // Whether the microphone and recognition may be used now.
    virtual bool mayListen() = 0;
    // The recogniser's locale, none when it has none.
    virtual std::optional<QString> systemLocale() = 0;
    virtual void listen(const QString &locale, int listenForMs, int pauseForMs) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void recognized(const QString &text, bool final);
    void status(const QString &status);
    void error(const QString &error);
};
