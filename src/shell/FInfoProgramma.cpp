#include "FInfoProgramma.h"

#include "Artwork.h"
#include "ULinguaggi.h"
#include "USettaggi.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>

TInfoProgramma::TInfoProgramma(QWidget *parent)
    : QDialog(parent)
    , m_version(new QLabel(this))
{
    setWindowTitle(Str(115));
    setFixedSize(284, 236);

    auto *logo = new QLabel(this);
    logo->setPixmap(LogoPixmap(64));

    auto *title = new QLabel(this);
    title->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff; font-weight:bold; "
                                  "text-decoration:underline;\">Tavrel</a>")
                       .arg(productPage()));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    title->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(title, &QLabel::linkActivated, this,
            [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });

    QString version = Str(118) + QLatin1Char(' ') + FileVersionString(QCoreApplication::applicationFilePath());
    if (IsPreRelease())
        version += QStringLiteral(" - Prerelease");
    m_version->setText(version);

    auto *text = new QPlainTextEdit(Str(116), this);
    text->setReadOnly(true);
    text->setAccessibleName(Str(115));

    auto *layout = new QGridLayout(this);
    layout->addWidget(logo, 0, 0, 2, 1);
    layout->addWidget(title, 0, 1);
    layout->addWidget(m_version, 1, 1);
    layout->addWidget(text, 2, 0, 1, 2);
}

QString TInfoProgramma::versionLine() const
{
    return m_version->text();
}

QString TInfoProgramma::productPage()
{
    return QStringLiteral("https://tavrel.org/");
}
