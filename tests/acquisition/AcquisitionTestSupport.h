#pragma once

#include "DownloadContext.h"
#include "IMainWindow.h"
#include "Progress.h"
#include "QuoteServer.h"
#include "TestRoot.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The simulator on a free loopback port, reading index members from the root's registry, with
// a fixed today so that years and prices are known.
class Simulator
{
public:
    static constexpr quotegen::Date kToday { std::chrono::year(2024), std::chrono::March,
        std::chrono::day(15) };
    static QDate today() { return QDate(2024, 3, 15); }

    // options may name failures, first days, another today and the rest; the registry is
    // filled in
    Simulator(const TestRoot &root, QuotedOptions options = {});
    QString baseUrl() const;
    // the requests served, percent-decoded
    QStringList requests() const;
    void clearRequests() { m_server->clearRequests(); }
    // the User-Agent header of every request served
    std::vector<std::string> userAgents() const { return m_server->userAgents(); }
    const QuoteResponder &responder() const { return m_server->responder(); }
    quotegen::PriceSeries series(const char *symbol) const { return responder().series(symbol); }

private:
    std::unique_ptr<QuoteServer> m_server;
};

// A download context pointed at the simulator, today being the simulator's.
DownloadContext SimulatedContext(const Simulator &sim, TProgetto &progetto, TArchivio &archivio,
    TQuotazioni &quotazioni, IMainWindow &window, ProgressFactory newProgress);

// An empty portfolio of its own, opened, with the English texts.
void OpenTestPortfolio(TestRoot &root, TProgetto &progetto);

quotegen::Date ToYmd(const QDate &date);
QDate ToQDate(quotegen::Date date);

// What a progress window was told, kept after the window is gone.
struct ProgressRecord
{
    QString caption;
    QStringList outerTexts;
    QStringList innerTexts;
    QList<int> innerMaxima;
    int outerMax = -1;
    int outer = 0;
    int inner = 0;
    int shown = 0;
    int keptAlive = 0;
    bool closed = false;
    // the user's cancel button: offered by the operation, clicked once cancelWhen says so
    bool cancelOffered = false;
    std::function<bool()> cancelWhen;
    bool cancelled = false;
    QElapsedTimer sinceCancel;
};

class RecordingProgress : public IProgress
{
public:
    explicit RecordingProgress(ProgressRecord &record)
        : r(record)
    { }
    ~RecordingProgress() override { r.closed = true; }
    void setCaption(const QString &text) override { r.caption = text; }
    void setOuterText(const QString &text) override { r.outerTexts << text; }
    void setOuterRange(int maximum) override { r.outerMax = maximum; }
    void setOuterPosition(int position) override { r.outer = position; }
    void stepOuter() override { ++r.outer; }
    void setInnerText(const QString &text) override { r.innerTexts << text; }
    void setInnerRange(int maximum) override { r.innerMaxima << maximum; }
    void setInnerPosition(int position) override { r.inner = position; }
    void stepInner() override { ++r.inner; }
    void show() override { ++r.shown; }
    void keepAlive() override { ++r.keptAlive; }
    void allowCancel() override { r.cancelOffered = true; }
    bool cancelled() const override
    {
        if (!r.cancelled && r.cancelOffered && r.cancelWhen && r.cancelWhen()) {
            r.cancelled = true;
            r.sinceCancel.start();
        }
        return r.cancelled;
    }

private:
    ProgressRecord &r;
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

// Makes recording progress windows, one record per window, in order.
class ProgressWindows
{
public:
    ProgressFactory factory()
    {
        return [this] {
            m_records.push_back(std::make_unique<ProgressRecord>());
            m_records.back()->cancelWhen = cancelWhen;
            return std::make_unique<RecordingProgress>(*m_records.back());
        };
    }
    // each window made from now on is cancelled by its user once this says so
    std::function<bool()> cancelWhen;
    int count() const { return int(m_records.size()); }
    const ProgressRecord &at(int i) const { return *m_records.at(size_t(i)); }
    const ProgressRecord &last() const { return *m_records.back(); }

private:
    std::vector<std::unique_ptr<ProgressRecord>> m_records;
};

// A real SMTP server (aiosmtpd) on a free loopback port; it keeps what it takes in a folder.
class SmtpSink
{
public:
    struct Message
    {
        QByteArray raw;
        QString from;
        QStringList to;
        QStringList toHeader; // "name|address" per mailbox as a mail reader reads To:

        QByteArray header(const QByteArray &name) const
        {
            for (const QByteArray &line : raw.left(raw.indexOf("\r\n\r\n")).split('\n')) {
                if (line.startsWith(QByteArray(name + ": ")))
                    return line.mid(name.size() + 2).trimmed();
            }
            return {};
        }
        QByteArray body() const { return raw.mid(raw.indexOf("\r\n\r\n") + 4); }
    };

    SmtpSink()
    {
        m_process.start(
            QStringLiteral(TAVREL_PYTHON3), { QStringLiteral(TAVREL_SMTP_SINK), m_dir.path() });
        if (!m_process.waitForReadyRead(15000))
            ADD_FAILURE() << "the SMTP server did not start: "
                          << m_process.readAllStandardError().toStdString();
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~SmtpSink()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    int port() const { return m_port; }
    QList<Message> messages() const
    {
        QList<Message> out;
        for (int n = 1; QFile::exists(file(n, "eml")); ++n) {
            const QJsonObject envelope
                = QJsonDocument::fromJson(ReadFile(file(n, "json"))).object();
            Message m { ReadFile(file(n, "eml")), envelope.value(QStringLiteral("from")).toString(),
                {}, {} };
            for (const QJsonValue &to : envelope.value(QStringLiteral("to")).toArray())
                m.to << to.toString();
            for (const QJsonValue &to : envelope.value(QStringLiteral("to_header")).toArray())
                m.toHeader << to.toString();
            out << m;
        }
        return out;
    }

private:
    QString file(int n, const char *ext) const
    {
        return m_dir.filePath(QString::number(n) + QLatin1Char('.') + QLatin1String(ext));
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
