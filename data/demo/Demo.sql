-- The demo portfolio: ten followed stocks with default thresholds, and its settings row.
INSERT INTO Impostazioni (MaxGua, MaxPerd, TrailingStop, Capitale, AutoCheck, TempoAutocheck, AutoSaveMetastock, ColAzioniUp, ColAzioniDown, TipoGrafico, InvioMail, Linguaggio, ColSfondoAzioni, SaveAll, TipExp) VALUES (20, 10, 5, 0, 0, 5, 0, 32768, 255, 0, 0, 'Italiano', 16777215, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (13, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (14, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (15, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (20, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (34, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (39, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (5, 'USA', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (19, 'USA', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (32, 'Germany', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (22, 'France', 0, 0, 10, 20, 5, 0, 0);
