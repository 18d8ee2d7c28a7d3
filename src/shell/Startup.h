#pragma once

#include "DMArchivio.h"
#include "DMImpostazioni.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"

#include <memory>

class TPrincipale;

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

// Loads the preferred language, lets the user pick a portfolio when there is none or several,
// opens it and builds the main window with its stock tree. Nothing when the user cancels.
std::unique_ptr<TPrincipale> StartUp(DataModules &modules);
