// tavrel-mkicon OUTDIR SIZE...
// Writes the logo as OUTDIR/<SIZE>x<SIZE>/apps/tavrel.png for each size, the layout of an icon
// theme.
#include "Artwork.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavrel-mkicon OUTDIR SIZE...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 16 || size > 1024) {
            std::fprintf(stderr, "tavrel-mkicon: not a size from 16 to 1024: %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(dir) || !LogoImage(size).save(dir + QStringLiteral("/tavrel.png"))) {
            std::fprintf(stderr, "tavrel-mkicon: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
