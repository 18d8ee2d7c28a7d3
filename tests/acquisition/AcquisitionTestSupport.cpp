#include "AcquisitionTestSupport.h"

#include "ULinguaggi.h"

Simulator::Simulator(const TestRoot &root, QuotedOptions options)
{
    options.port = 0;
    options.registry = root.file(QStringLiteral("Archivio/Archivio.tvr")).toStdString();
    if (!options.today)
        options.today = kToday;
    m_server = std::make_unique<QuoteServer>(std::move(options));
    m_server->start();
}

QString Simulator::baseUrl() const
{
    return QString::fromStdString(m_server->baseUrl());
}

QStringList Simulator::requests() const
{
    QStringList out;
    for (const std::string &r : m_server->requests())
        out << QString::fromStdString(r);
    return out;
}

quotegen::Date ToYmd(const QDate &date)
{
    return quotegen::Date { std::chrono::year(date.year()),
        std::chrono::month(unsigned(date.month())), std::chrono::day(unsigned(date.day())) };
}

QDate ToQDate(quotegen::Date date)
{
    return QDate(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
}

DownloadContext SimulatedContext(const Simulator &sim, TProgetto &progetto, TArchivio &archivio,
    TQuotazioni &quotazioni, IMainWindow &window, ProgressFactory newProgress)
{
    DownloadContext ctx(progetto, archivio, quotazioni, window, std::move(newProgress));
    ctx.historyBaseUrl = sim.baseUrl();
    ctx.quotesBaseUrl = sim.baseUrl();
    ctx.today = ToQDate(sim.responder().today());
    return ctx;
}

void OpenTestPortfolio(TestRoot &root, TProgetto &progetto)
{
    root.addPortfolioFile(QStringLiteral("2.por"));
    progetto.OpenPortfolio(QStringLiteral("2.por"));
    LoadLanguage(QStringLiteral("English"));
}
