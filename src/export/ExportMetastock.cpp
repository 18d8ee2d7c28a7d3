#include "ExportRoutines.h"

#include "DMProgetto.h"
#include "ExportFiles.h"
#include "ExportSupport.h"
#include "Metastock.h"
#include "ProgramData.h"
#include "Progress.h"
#include "ULinguaggi.h"

#include <QDir>
#include <QHash>

namespace {

// a folder holds at most 255 securities; 250 portfolio rows go to one folder
constexpr int kRowsPerFolder = 250;

struct TargetFolder
{
    QString path;
    QList<PortafoglioRow> rows; // in stored order
};

// Rows grouped by the folder they go to, folders in the order first reached, so that a country
// whose rows are not contiguous is written once with all its stocks. The number k of a row
// counts every portfolio row of any country.
QList<TargetFolder> targetFolders(
    const QString &root, const QList<PortafoglioRow> &rows, int &unknownCountries)
{
    QList<TargetFolder> folders;
    QHash<QString, qsizetype> byPath;
    unknownCountries = 0;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const auto country = CanonicalCountry(rows.at(k).Nazione);
        if (!country) {
            ++unknownCountries;
            continue;
        }
        QString path = root + QLatin1Char('/') + *country;
        if (const qsizetype part = k / kRowsPerFolder; part > 0)
            path += QString::number(part);
        auto found = byPath.constFind(path);
        if (found == byPath.constEnd()) {
            found = byPath.insert(path, folders.size());
            folders.append({ path, {} });
        }
        folders[*found].rows.append(rows.at(k));
    }
    return folders;
}

void exportStock(
    TMetastockExport &writer, TQuotazioni &quotes, const PortfolioStock &found, IProgress &progress)
{
    writer.NewStock(found.stock.NomeAzione.left(16), found.stock.NomeDown.left(14), 6);
    const QList<QuoteRow> rows = StockQuotes(quotes, found.country, found.stock.id);
    progress.setInnerRange(int(rows.size()));
    progress.setInnerPosition(0);
    for (const QuoteRow &r : rows) {
        writer.AddQuote(r.Data, r.AperturaSplit(), r.MassimoSplit(), r.MinimoSplit(),
            r.ChiusuraSplit(), r.Volume);
        progress.stepInner();
    }
    writer.CloseStock();
}

} // namespace

bool ExportMetastock(TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotes,
    const QString &folder, IProgress &progress, bool showProgress)
{
    if (!IsExportFolder(folder))
        return false;
    const ModuleRestore restore(archivio, quotes);
    const QList<PortafoglioRow> rows = progetto.Portafoglio();

    progress.setCaption(StrPlain(23));
    progress.setOuterText({});
    progress.setInnerText({});
    progress.setOuterRange(int(rows.size()));
    progress.setOuterPosition(0);
    if (showProgress)
        progress.show();

    int unknownCountries = 0;
    const QList<TargetFolder> folders
        = targetFolders(QDir::cleanPath(folder), rows, unknownCountries);
    for (int i = 0; i < unknownCountries; ++i)
        progress.stepOuter();

    TMetastockExport writer;
    writer.setWriteEMASTER(true);
    for (const TargetFolder &target : folders) {
        EnsureExportFolder(target.path);
        writer.setDirectory(target.path);
        writer.Clear();
        for (const PortafoglioRow &row : target.rows) {
            progress.keepAlive();
            if (const auto found = FindPortfolioStock(archivio, row))
                exportStock(writer, quotes, *found, progress);
            progress.stepOuter();
            progress.setInnerPosition(0);
        }
        writer.WriteMaster();
    }
    return true;
}
