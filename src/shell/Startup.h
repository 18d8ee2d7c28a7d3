#pragma once

#include "DMArchivio.h"
#include "DMImpostazioni.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"

#include <memory>

class QLockFile;
class TPrincipale;

// This run's claim on the program root, held until the object goes: refused while another copy
// of the program runs on the root, or when the root's data cannot be written.
class RootClaim
{
public:
    RootClaim();
    ~RootClaim();
    // empty when the root is ours; otherwise what to tell the user
    const QString &refusal() const { return m_refusal; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_refusal;
};

// The four data modules, created in the order the program needs them and destroyed in reverse.
struct DataModules
{
    std::unique_ptr<TImpostazioni> impostazioni;
    std::unique_ptr<TProgetto> progetto;
    std::unique_ptr<TArchivio> archivio;
    std::unique_ptr<TQuotazioni> quotazioni;

    // throws StoreError naming the file that could not be opened
    void create();
};

// What comes before any window: the preferred language, so that every message from here on is
// in it, the claim on the root and the data modules. Null, once the user has been told why,
// when the program cannot run.
std::unique_ptr<RootClaim> OpenProgramRoot(DataModules &modules);

// Loads the preferred language, lets the user pick a portfolio when there is none or several,
// opens it and builds the main window with its stock tree. Nothing when the user cancels.
std::unique_ptr<TPrincipale> StartUp(DataModules &modules);
