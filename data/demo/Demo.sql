-- The demo portfolio: ten followed stocks with default thresholds, and its settings row.
-- APPLE is held: 200 shares bought on 2026-04-06 at that day's close in the Demo's history
-- (26.886), paid from a deposit of 10000, as a purchase records it.
INSERT INTO Impostazioni (MaxGua, MaxPerd, TrailingStop, Capitale, AutoCheck, TempoAutocheck, AutoSaveMetastock, ColAzioniUp, ColAzioniDown, TipoGrafico, InvioMail, Linguaggio, ColSfondoAzioni, SaveAll, TipExp) VALUES (20, 10, 5, 0, 0, 5, 0, 32768, 255, 0, 0, 'Italiano', 16777215, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (13, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (14, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (15, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (20, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (34, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (39, 'Italia', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, DataAcquisto, ValutaAcquisto, MaxPerd, MaxGua, Stop, id_Trans, Massimo, Minimo) VALUES (5, 'USA', 1, 200, '2026-04-06', 26.886, 10, 20, 5, 1, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (19, 'USA', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (32, 'Germany', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Portafoglio (id_Azione, Nazione, Acquistate, Quantita, MaxPerd, MaxGua, Stop, Massimo, Minimo) VALUES (22, 'France', 0, 0, 10, 20, 5, 0, 0);
INSERT INTO Operazioni (id, DataAcquisto, ValutaAcquisto, Quantita, NomeAzione, NomeIndice, NomeNAzione, Id_Azione) VALUES (1, '2026-04-06', 26.886, 200, 'APPLE', 'DOW JONES INDUSTRIAL AVERAGE', 'USA', 5);
INSERT INTO Contanti (Quantita, Modifica, Data) VALUES (10000, 10000, '2026-04-01');
INSERT INTO Contanti (Quantita, Modifica, Data) VALUES (4622.8, -5377.2, '2026-04-06');
