#pragma once

#include "DMArchivio.h"
#include "DMQuotazioni.h"

#include <QList>
#include <QString>

#include <optional>

struct PortafoglioRow;

// Points the registry and the quote module back, when the export ends in any way, at the
// country and quote file the main window had them on.
class ModuleRestore
{
public:
    ModuleRestore(TArchivio &archivio, TQuotazioni &quotes);
    ~ModuleRestore();
    ModuleRestore(const ModuleRestore &) = delete;
    ModuleRestore &operator=(const ModuleRestore &) = delete;

private:
    TArchivio &m_archivio;
    TQuotazioni &m_quotes;
    QString m_country;
    QString m_quotePath;
};

struct PortfolioStock
{
    QString country; // canonical spelling
    StockRow stock;
};

// The registry's stock of a portfolio row, the registry then bound to its country; nothing
// when the country is not in the list or the stock is missing.
std::optional<PortfolioStock> FindPortfolioStock(TArchivio &archivio, const PortafoglioRow &row);

// The stock's quotes, oldest first; none when it has no quote file.
QList<QuoteRow> StockQuotes(TQuotazioni &quotes, const QString &country, int stockId);

// Whether the text names an existing folder an export may write under.
bool IsExportFolder(const QString &folder);
