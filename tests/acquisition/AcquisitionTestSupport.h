#pragma once

#include "IMainWindow.h"
#include "Progress.h"
#include "QuoteServer.h"
#include "TestRoot.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

// The simulator on a free loopback port, reading index members from the root's registry, with
// a fixed today so that years and prices are known.
class Simulator
{
public:
    static constexpr quotegen::Date kToday { std::chrono::year(2024), std::chrono::March,
        std::chrono::day(15) };
    static QDate today() { return QDate(2024, 3, 15); }

    // options may name failures, first days and the rest; registry and today are filled in
    Simulator(const TestRoot &root, QuotedOptions options = {});
    QString baseUrl() const;
    // the requests served, percent-decoded
    QStringList requests() const;
    void clearRequests() { m_server->clearRequests(); }
    const QuoteResponder &responder() const { return m_server->responder(); }
    quotegen::PriceSeries series(const char *symbol) const { return responder().series(symbol); }

private:
    std::unique_ptr<QuoteServer> m_server;
};

quotegen::Date ToYmd(const QDate &date);
QDate ToQDate(quotegen::Date date);

// A progress window that remembers what it was told.
class RecordingProgress : public IProgress
{
public:
    void setCaption(const QString &text) override { caption = text; }
    void setOuterText(const QString &text) override { outerTexts << text; }
    void setOuterRange(int maximum) override { outerMax = maximum; }
    void setOuterPosition(int position) override { outer = position; }
    void stepOuter() override { ++outer; }
    void setInnerText(const QString &text) override { innerTexts << text; }
    void setInnerRange(int maximum) override { innerMaxima << maximum; }
    void setInnerPosition(int position) override { inner = position; }
    void stepInner() override { ++inner; }
    void show() override { ++shown; }
    void keepAlive() override { ++keptAlive; }

    QString caption;
    QStringList outerTexts;
    QStringList innerTexts;
    QList<int> innerMaxima;
    int outerMax = -1;
    int outer = 0;
    int inner = 0;
    int shown = 0;
    int keptAlive = 0;
};

// A main window that remembers what it was asked; events in order, as words.
class RecordingMainWindow : public IMainWindow
{
public:
    bool downloadTimerEnabled() const override { return timerEnabled; }
    void setDownloadTimerEnabled(bool enabled) override
    {
        timerEnabled = enabled;
        events << (enabled ? QStringLiteral("timer on") : QStringLiteral("timer off"));
    }
    void FillStockTree() override { events << QStringLiteral("tree"); }
    void TCMainChange() override { events << QStringLiteral("quote view"); }
    bool mainWindowVisible() const override { return visible; }
    void setTrayBusy(bool busy) override
    {
        events << (busy ? QStringLiteral("busy") : QStringLiteral("idle"));
    }

    bool timerEnabled = false;
    bool visible = true;
    QStringList events;
};
