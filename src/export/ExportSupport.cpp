#include "ExportSupport.h"

#include "DMProgetto.h"
#include "ProgramData.h"

#include <QFileInfo>

ModuleRestore::ModuleRestore(TArchivio &archivio, TQuotazioni &quotes)
    : m_archivio(archivio)
    , m_quotes(quotes)
    , m_country(archivio.boundCountry())
    , m_quotePath(quotes.path())
{ }

ModuleRestore::~ModuleRestore()
{
    try {
        // only when moved: a registry the export could not read would fail again, and wait
        if (!m_country.isEmpty() && m_archivio.boundCountry() != m_country)
            m_archivio.BindCountry(m_country);
        if (m_quotePath.isEmpty() || !QFileInfo::exists(m_quotePath))
            m_quotes.CloseQuoteFile();
        else if (m_quotes.path() != m_quotePath)
            m_quotes.OpenQuoteFile(m_quotePath);
    } catch (...) {
        // the main window reloads its view after an export anyway
    }
}

std::optional<PortfolioStock> FindPortfolioStock(TArchivio &archivio, const PortafoglioRow &row)
{
    const auto country = CanonicalCountry(row.Nazione);
    if (!country)
        return std::nullopt;
    archivio.BindCountry(*country);
    auto stock = archivio.stock(row.id_Azione);
    if (!stock)
        return std::nullopt;
    return PortfolioStock { *country, *stock };
}

QList<QuoteRow> StockQuotes(TQuotazioni &quotes, const QString &country, int stockId)
{
    const QString path = QuoteFilePath(country, stockId);
    if (!QFileInfo::exists(path)) {
        quotes.CloseQuoteFile();
        return {};
    }
    quotes.OpenQuoteFile(path);
    return quotes.Valute();
}

bool IsExportFolder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}
