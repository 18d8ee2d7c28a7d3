/*
 * Downloads each index's member list and brings each country's stock table in line with it.
 * AScaricaPadriExecute walks every country of CountryList and binds the archive to it. For each
 * index with a download symbol it calls downloadIndex, which fetches the list into the scratch
 * file, turns it into symbols with IndexMembers and hands them to ReconcileIndex. After the
 * country's indices are done, AssignCatchAllIndex gives every stock still without an index to the
 * country's own index. BindCountry has to come before AzionePadre, Azione and AssignCatchAllIndex,
 * which all work on the bound country.
 */
#include "UScaricaPadri.h"

#include "DbTransaction.h"
#include "ProgramData.h"
#include "SqlUtil.h"
#include "UDownload.h"
#include "ULinguaggi.h"

#include <QFileInfo>
#include <QSet>

namespace {

// the registry's NomeDown holds no more
constexpr int kMaxSymbolLength = 10;

// false when the user stopped the run before the index's members came
bool downloadIndex(
    TArchivio &archivio, const IndexRow &index, IProgress &progress, const QString &quotesBaseUrl)
{
    // The scratch file of an earlier request goes first, so a file that exists after the download
    // can only be this request's answer.
    RemoveScratchFile();
    DownloadToFile(IndexMembersAddress(quotesBaseUrl, index.NomeDown), ScratchFilePath(), false,
        index.NomePadre);
    progress.keepAlive();
    // No file means the request failed or was cancelled. Only a cancellation stops the run; a
    // plain failure returns true, and this index keeps its members as they were.
    if (!QFileInfo::exists(ScratchFilePath()))
        return !DownloadCancelled();
    const QStringList lines = ReadResponseLines(ScratchFilePath());
    RemoveScratchFile();
    ReconcileIndex(archivio, index, IndexMembers(index.NomeDown, lines));
    return true;
}

} // namespace

QStringList IndexMembers(const QString &indexSymbol, const QStringList &responseLines)
{
    // The index's own symbol leads the list, so its own row counts as a member. For example, "^X"
    // with the lines "AAA";1,2 and abc gives ^X, AAA and an empty symbol. A line without a
    // semicolon yields a blank symbol, which ReconcileIndex skips.
    QStringList members { indexSymbol };
    for (const QString &line : responseLines) {
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        QString symbol = semicolon < 0 ? QString() : line.left(semicolon);
        members << symbol.remove(QLatin1Char('"'));
    }
    return members;
}

void ReconcileIndex(TArchivio &archivio, const IndexRow &index, const QStringList &members)
{
    // The table is read once. Rows appended below join this list, so a symbol repeated in members
    // is found by the first check and not added a second time.
    QList<StockRow> stocks = archivio.Azione();
    QSet<QString> wanted;
    for (const QString &m : members)
        wanted.insert(m.toUpper());

    // Every change from here to commit belongs to one transaction.
    DbTransaction transaction(archivio.database());
    for (StockRow &s : stocks) {
        // Setting id_padre to 0 leaves the stock for AssignCatchAllIndex to collect.
        if (s.id_padre == index.id && !wanted.contains(s.NomeDown.toUpper())) {
            s.id_padre = 0;
            archivio.UpdateStock(s);
        }
    }
    for (const QString &m : members) {
        const QString symbol = m.toUpper();
        const auto same = [&](const StockRow &s) { return s.NomeDown.toUpper() == symbol; };
        // A symbol already under this index is left as it is; "abc" matches a row holding "ABC".
        if (std::any_of(stocks.cbegin(), stocks.cend(),
                [&](const StockRow &s) { return same(s) && s.id_padre == index.id; }))
            continue;
        // A symbol whose row sits under another index gets a new row here, named like the first
        // row with that symbol; the existing row keeps its index.
        const auto named = std::find_if(stocks.cbegin(), stocks.cend(), same);
        StockRow row;
        row.NomeDown = m;
        row.NomeAzione = named == stocks.cend() ? m : named->NomeAzione;
        row.id_padre = index.id;
        // This check runs after the name lookup, so a symbol whose matching row has a blank name
        // is skipped as well as blank symbols and symbols over kMaxSymbolLength characters.
        if (m.trimmed().isEmpty() || row.NomeAzione.trimmed().isEmpty()
            || m.size() > kMaxSymbolLength)
            continue;
        // The new id is stored before the row joins stocks, so later symbols compare against a
        // complete row.
        row.id = archivio.AppendStock(row);
        stocks << row;
    }
    transaction.commit();
}

int AssignCatchAllIndex(TArchivio &archivio)
{
    const QString country = archivio.boundCountry();
    DbTransaction transaction(archivio.database());
    int id = 0;
    for (const IndexRow &index : archivio.AzionePadre()) {
        // The first index whose name matches the country, ignoring case, is taken.
        if (index.NomePadre.compare(country, Qt::CaseInsensitive) == 0) {
            id = index.id;
            break;
        }
    }
    if (id == 0)
        id = archivio.AppendIndex({ 0, country.toUpper(), QString(), 0 });
    // the table name is the bound country's canonical spelling
    RunSql(archivio.database(),
        QStringLiteral("UPDATE %1 SET id_padre = ? WHERE id_padre = 0 OR id_padre IS NULL")
            .arg(country),
        { id });
    // Both the lookup or creation of the index and the update are committed together.
    transaction.commit();
    return id;
}

void AScaricaPadriExecute(TArchivio &archivio, IMainWindow &mainWindow,
    const ProgressFactory &newProgress, const QString &quotesBaseUrl)
{
    // a timed download would move the registry tables under this run
    const TimerSuspension timer(mainWindow);
    try {
        const std::unique_ptr<IProgress> progress = newProgress();
        progress->setCaption(Str(40));
        progress->show();
        progress->setOuterRange(int(CountryList().size()));
        progress->setOuterPosition(0);
        progress->setOuterText(QString());
        progress->setInnerPosition(0);
        progress->setInnerText(QString());
        const CancellableDownloads cancellable(*progress);
        progress->keepAlive();
        // The timer suspension outlives this loop and the tree rebuild at the end.
        for (const QString &country : CountryList()) {
            if (progress->cancelled())
                break;
            progress->setOuterText(country);
            archivio.BindCountry(country);
            const QList<IndexRow> indices = archivio.AzionePadre();
            progress->setInnerRange(int(indices.size()));
            progress->setInnerPosition(0);
            bool stopped = false;
            for (const IndexRow &index : indices) {
                progress->setInnerText(index.NomePadre);
                // Indices without a download symbol, such as the catch-all one, are stepped past
                // without a request.
                if (!index.NomeDown.trimmed().isEmpty()) {
                    stopped = !downloadIndex(archivio, index, *progress, quotesBaseUrl);
                    progress->keepAlive();
                }
                if (stopped)
                    break;
                progress->stepInner();
            }
            // the indices reconciled so far stay; the rest of the country waits for the next run
            if (stopped)
                break;
            // Runs only after every index of the country went through.
            AssignCatchAllIndex(archivio);
            progress->stepOuter();
        }
        if (progress->cancelled())
            ReportCancelledDownload();
    } catch (...) {
        // a missing table or a database error ends the run; what is stored stays
    }
    // This sits outside the try block, so the tree is rebuilt after an error as well.
    mainWindow.FillStockTree();
}
