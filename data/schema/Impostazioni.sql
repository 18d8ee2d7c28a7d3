-- List of portfolios.
CREATE TABLE Imp (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    Portafoglio TEXT CHECK (length(Portafoglio) <= 50),
    NomeFile TEXT CHECK (length(NomeFile) <= 50)
);
