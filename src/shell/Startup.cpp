#include "Startup.h"

#include "Dialogs.h"
#include "FPrincipale.h"
#include "FSceltaPortafoglio.h"
#include "ProgramData.h"
#include "StoreError.h"
#include "ULinguaggi.h"
#include "USettaggi.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

// the first of the root's data places that cannot be written: the root, its folders, the
// registry and the portfolios
QString firstUnwritable(const QString &root)
{
    QStringList places{root};
    for (const char *folder : {"Archivio", "Quotazioni"}) {
        const QString path = root + QLatin1Char('/') + QLatin1String(folder);
        if (QFileInfo::exists(path))
            places << path;
    }
    const QDir archivio(root + QStringLiteral("/Archivio"));
    for (const QFileInfo &file :
         archivio.entryInfoList({QStringLiteral("*.tvr"), QStringLiteral("*.por")}, QDir::Files))
        places << file.absoluteFilePath();
    for (const QString &place : places) {
        const QFileInfo info(place);
        if (!info.isWritable())
            return info.isDir() ? place : info.absolutePath();
    }
    return {};
}

} // namespace

RootClaim::RootClaim()
    : m_lock(std::make_unique<QLockFile>(ProgramFolder() + QStringLiteral("/Tavrel.lock")))
{
    // only a lock whose program has gone is stale, however long the running one has held it
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const QString root = QDir::toNativeSeparators(ProgramFolder());
        const bool running = m_lock->error() == QLockFile::LockFailedError;
        m_refusal = Str(running ? 304 : 303).arg(root);
        return;
    }
    const QString unwritable = firstUnwritable(ProgramFolder());
    if (!unwritable.isEmpty())
        m_refusal = Str(303).arg(QDir::toNativeSeparators(unwritable));
}

RootClaim::~RootClaim() = default;

std::unique_ptr<RootClaim> OpenProgramRoot(DataModules &modules)
{
    LoadLanguage(ReadPreference(QStringLiteral("Lingua")));
    auto claim = std::make_unique<RootClaim>();
    if (!claim->refusal().isEmpty()) {
        ShowMessage(nullptr, QMessageBox::Critical, claim->refusal());
        return nullptr;
    }
    try {
        modules.create();
    } catch (const StoreError &e) {
        ShowMessage(nullptr, QMessageBox::Critical, e.message());
        return nullptr;
    }
    return claim;
}

void DataModules::create()
{
    impostazioni = std::make_unique<TImpostazioni>();
    progetto = std::make_unique<TProgetto>();
    archivio = std::make_unique<TArchivio>();
    quotazioni = std::make_unique<TQuotazioni>();
}

namespace {

// The chooser, run until the user picks a portfolio that opens or gives up.
std::optional<ImpRow> choosePortfolio(DataModules &m, bool startWithNew)
{
    TSceltaPortafoglio chooser(*m.impostazioni, 0);
    if (startWithNew)
        chooser.ToolButton2Click();
    if (RunModal(chooser) != QDialog::Accepted)
        return std::nullopt;
    return chooser.current();
}

bool openPortfolio(DataModules &m, const ImpRow &row)
{
    try {
        const auto fileName = PortfolioFileName(row.NomeFile);
        if (!fileName)
            throw StoreError(QStringLiteral("%1: %2 \"%3\"").arg(ImpostazioniPath(), Str(250), row.NomeFile));
        SetPortfolio(*fileName, row.Portafoglio);
        m.progetto->OpenPortfolio(*fileName);
        return true;
    } catch (const StoreError &e) {
        ShowMessage(nullptr, QMessageBox::Critical, Str(242) + QLatin1Char('\n') + e.message());
        return false;
    }
}

} // namespace

std::unique_ptr<TPrincipale> StartUp(DataModules &m)
{
    LoadLanguage(ReadPreference(QStringLiteral("Lingua")));

    std::optional<ImpRow> row;
    QList<ImpRow> rows;
    try {
        rows = m.impostazioni->Imp();
    } catch (const StoreError &e) {
        // without the list there is no portfolio to open
        ShowMessage(nullptr, QMessageBox::Critical, e.message());
        return nullptr;
    }
    if (rows.size() == 1)
        row = rows.first();
    else
        row = choosePortfolio(m, rows.isEmpty());
    // a portfolio that cannot be opened sends the user back to the chooser
    while (row && !openPortfolio(m, *row))
        row = choosePortfolio(m, false);
    if (!row)
        return nullptr;

    auto window = std::make_unique<TPrincipale>(*m.impostazioni, *m.progetto, *m.archivio, *m.quotazioni, row->id);
    window->FillStockTree();
    return window;
}
