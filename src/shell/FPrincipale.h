#pragma once

#include "DMProgetto.h"
#include "IMainWindow.h"
#include "TDownloadOrchestrator.h"

#include <QDateTime>
#include <QMainWindow>

#include <functional>
#include <memory>

class FeedHealth;
class QAction;
class QLabel;
class QSplitter;
class QTimer;
class QTreeWidgetItem;
class QWidget;
class QSystemTrayIcon;
class TLAzioni;
class LongOperationLock;
class TrayAnimation;
class TQuoteView;
class TArchivio;
class TImpostazioni;
class TQuotazioni;

// The main window: the stock tree, the quote view, the commands, the download timer.
class TPrincipale : public QMainWindow, public IMainWindow, public IDownloadNotices
{
    Q_OBJECT
public:
    // impId: the Imp row of the portfolio open now
    TPrincipale(TImpostazioni &imp, TProgetto &progetto, TArchivio &archivio, TQuotazioni &quotazioni,
                int impId, QWidget *parent = nullptr);
    ~TPrincipale() override;

    // IMainWindow
    bool downloadTimerEnabled() const override { return m_timerEnabled; }
    void setDownloadTimerEnabled(bool enabled) override;
    void FillStockTree() override;
    void TCMainChange() override;
    bool mainWindowVisible() const override;
    void setTrayBusy(bool busy) override;
    std::unique_ptr<IProgress> createProgress() override;

    // IDownloadNotices
    void showDownloadReport(const QString &text) override;
    void showDownloadBalloon(const QString &title, const QString &text, int timeoutMs) override;
    void showDownloadError(const QString &message) override;

    // Reads the portfolio's settings into the window: timer, status text, caption, texts.
    // Runs the settings dialog first when the portfolio has no settings row.
    void FormCreate();

    void AImpostazioniExecute();
    void AGestionePortafoglioExecute();
    void AInfoProgrammaExecute();
    // a new analysis window on the selected stock
    void AApriGraficoExecute();
    // buying and selling the selected stock
    void AAcquistareExecute();
    void AVendereExecute();
    void ManualeExecute();

    // selecting a node: binds its country, opens the stock's quote file, reloads the view
    void TLAzioniChange();

    // the tray icon: holds the window while it is minimised and shows the download balloons
    bool inTray() const { return m_trayState.inTray(); }
    void CoolTrayIcon1MinimizeToTray();
    void CoolTrayIcon1DblClick();
    void CoolTrayIcon1BalloonHintTimeout();
    TDownloadOrchestrator &downloads() { return *m_downloads; }

    QAction *action(const QString &name) const;
    TLAzioni *tree() const { return m_tree; }
    TQuoteView *quoteView() const { return m_view; }
    QTimer *TDownload() const { return m_timer; }
    TrayAnimation *trayAnimation() const { return m_trayAnimation; }
    QString statusText() const;
    // true while a long operation runs: the window then takes no user input
    bool longOperationRunning() const;
    int openPortfolioId() const { return m_impId; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createCentralArea();
    void createTray();
    void connectDownloads();
    void reportErrors(const std::function<void()> &work);
    // a command that runs long work: refused while another runs, the window locked for it
    void runLong(const std::function<void()> &work);
    void applyTexts();
    std::optional<ImpostazioniRow> currentSettings() const;
    void applyTimerSettings(bool enable);
    void updateStatusText();
    void showFeedHealth(const QString &country, int stockId);
    // the feed health file as last read, read again when it has changed
    const FeedHealth &feedHealth();
    // the selected leaf's caption after its holding changed: bold while held
    void rebuildSelectedCaption();
    // binds the selected node's country, opens its stock's quote file and shows the period
    void showSelectedNode(int tab);

    QAction *addCommand(const QString &name, const QKeySequence &shortcut = {});

    TImpostazioni &m_imp;
    TProgetto &m_progetto;
    TArchivio &m_archivio;
    TQuotazioni &m_quotazioni;
    int m_impId;
    QString m_selectedSymbol; // of the stock selected in the tree, proposed by the CSV export

    LongOperationLock *m_lock;
    QTimer *m_timer;
    bool m_timerEnabled = false;
    QLabel *m_status = nullptr;
    QLabel *m_source = nullptr; // the quote source of this machine
    QLabel *m_health = nullptr; // the feed health of the selected stock
    std::unique_ptr<FeedHealth> m_feedHealth;
    QDateTime m_feedHealthStamp;
    qint64 m_feedHealthSize = -1;

    QSystemTrayIcon *m_tray = nullptr;
    TrayAnimation *m_trayAnimation = nullptr;
    TTrayState m_trayState;
    std::unique_ptr<TDownloadOrchestrator> m_downloads;
    TLAzioni *m_tree = nullptr;
    TQuoteView *m_view = nullptr;

    QMenu *m_menuAzioni = nullptr;
    QMenu *m_menuImpostazioni = nullptr;
    QMenu *m_menuStampe = nullptr;
    QMenu *m_menuInfo = nullptr;
    QAction *m_manuale = nullptr;
    QList<QAction *> m_actions;
};
